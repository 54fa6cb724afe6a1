/*
 * Routes the main board's play and record streams through the 1394 board when it carries them, and
 * straight to the inner port otherwise. The board is asked on every Write and Read, so the route
 * can change between two calls.
 */
#include "hwsim/options/Ieee1394StreamTaps.h"

#include <vector>

#include "hwsim/options/Ieee1394Board.h"

namespace hwsim {

using namespace ieee1394;

Ieee1394PlayTap::Ieee1394PlayTap(std::unique_ptr<StreamPort> inner, Ieee1394Board& board)
    : m_inner(std::move(inner)), m_board(board) {}

void Ieee1394PlayTap::SetPacketSize(uint32_t packetSize) {
    m_packetSize = packetSize;
    // While 1394 carries the output the new size is only remembered; Write hands it on when the
    // route changes back.
    if (!m_via1394) m_inner->SetPacketSize(packetSize);
}

void Ieee1394PlayTap::Write(const uint8_t* data, std::size_t size) {
    m_written += size;
    std::vector<std::vector<uint8_t>> heard;
    if (m_board.TransmitPlayed(data, size, heard)) {
        // The size changes only on a switch of route, and before the first bytes in the new
        // format.
        if (!m_via1394) {
            m_via1394 = true;
            m_inner->SetPacketSize(kTsPacket);
        }
        std::vector<uint8_t> sp, ts;
        for (const auto& p : heard) m_listener.Take(p.data(), p.size(), sp);
        // Steps over the 4 header bytes of each source packet. If no device heard anything,
        // nothing is written.
        for (std::size_t i = 0; i + kSourcePacket <= sp.size(); i += kSourcePacket)
            ts.insert(ts.end(), sp.begin() + static_cast<std::ptrdiff_t>(i + 4),
                      sp.begin() + static_cast<std::ptrdiff_t>(i + kSourcePacket));
        if (!ts.empty()) m_inner->Write(ts.data(), ts.size());
    } else {
        if (m_via1394) {
            m_via1394 = false;
            m_inner->SetPacketSize(m_packetSize);
        }
        m_inner->Write(data, size);
    }
    // The port behind fails for the board as if it were this one.
    if (m_inner->TakeFailure()) m_failed = true;
}

Ieee1394RecordTap::Ieee1394RecordTap(std::unique_ptr<StreamPort> inner, Ieee1394Board& board)
    : m_inner(std::move(inner)), m_board(board) {}

std::size_t Ieee1394RecordTap::Read(uint8_t* data, std::size_t max) {
    if (!m_board.RecordsFrom1394()) {
        const std::size_t n = m_inner->Read(data, max);
        m_read += n;
        return n;
    }
    // What arrived goes onto the bus through the devices that talk; the card takes its channel's share.
    std::vector<uint8_t> arrived(max);
    const std::size_t got = m_inner->Read(arrived.data(), arrived.size());
    if (got) m_board.FeedTalkers(arrived.data(), got);
    // Asked even when nothing arrived; the count returned is what the board hands over, not what
    // the port gave.
    const std::size_t n = m_board.TakeReceived(data, max);
    m_read += n;
    return n;
}

std::size_t Ieee1394RecordTap::DiscardPending() {
    m_board.DropReceived();
    return m_inner->DiscardPending();
}

}  // namespace hwsim
