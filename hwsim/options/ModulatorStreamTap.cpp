#include "hwsim/options/ModulatorStreamTap.h"

#include <algorithm>

#include "hwsim/options/ModulatorBoard.h"
#include "ts/PacketView.h"

namespace hwsim {

namespace {
constexpr std::size_t kUnit = 204;
}

ModulatorStreamTap::ModulatorStreamTap(std::unique_ptr<StreamPort> inner, ModulatorBoard& board)
    : m_inner(std::move(inner)), m_board(board) {}

void ModulatorStreamTap::Write(const uint8_t* data, std::size_t size) {
    m_inner->Write(data, size);
    m_written += size;
    // The port behind fails for the board as if it were this one.
    if (m_inner->TakeFailure()) m_failed = true;
    m_partial.insert(m_partial.end(), data, data + size);
    std::size_t at = 0;
    while (m_partial.size() - at >= kUnit) {
        // Out of step (another packet size, or a stream that is not TS): look for the next sync byte.
        if (m_partial[at] != 0x47) {
            ++at;
            continue;
        }
        Unit(&m_partial[at]);
        at += kUnit;
    }
    m_partial.erase(m_partial.begin(), m_partial.begin() + static_cast<std::ptrdiff_t>(at));
}

void ModulatorStreamTap::Unit(const uint8_t* unit) {
    const ts::PacketView packet(std::span<const uint8_t>(unit, kUnit));
    if ((unit[189] >> 4) != 8 || packet.Pid() == ts::kNullPid) return;
    std::array<uint8_t, 16> iip{};
    std::copy(unit + 4, unit + 20, iip.begin());
    ++m_seen;
    if (m_haveIip && iip != m_last) m_board.DeliverIip(iip);
    m_last = iip;
    m_haveIip = true;
}

}  // namespace hwsim
