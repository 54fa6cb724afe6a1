#pragma once
// The modulator board's view of the played stream: it sits in front of the main board's play port,
// passes every byte on unchanged, and reads the ISDB-T information packets (IIP) of a 204-byte broadcast
// TS as the card's coder does. A unit is an IIP when the upper four bits of its byte 189 (the layer
// indicator of the ISDB-T information) read 8 and its PID is not the null PID; the 16 bytes from its
// offset 4 are the card's IIP read-out. An IIP that differs from the last one seen is a mode change.

#include <array>
#include <memory>
#include <vector>

#include "hwsim/StreamPort.h"

namespace hwsim {

class ModulatorBoard;

class ModulatorStreamTap : public StreamPort {
public:
    ModulatorStreamTap(std::unique_ptr<StreamPort> inner, ModulatorBoard& board);

    void Write(const uint8_t* data, std::size_t size) override;
    void SetPacketSize(uint32_t packetSize) override { m_inner->SetPacketSize(packetSize); }
    void Flush() override { m_inner->Flush(); }
    void SetTime(uint64_t ns) override { m_inner->SetTime(ns); }
    void SetSchedule(const ByteSchedule& schedule) override { m_inner->SetSchedule(schedule); }
    void SetPaceClock(std::shared_ptr<const PaceClock> clock) override { m_inner->SetPaceClock(std::move(clock)); }
    Statistics GetStatistics() const override { return m_inner->GetStatistics(); }
    std::string StatusText() const override { return m_inner->StatusText(); }

    int IipsSeen() const { return m_seen; }

private:
    void Unit(const uint8_t* unit);

    std::unique_ptr<StreamPort> m_inner;
    ModulatorBoard& m_board;
    std::vector<uint8_t> m_partial;
    bool m_haveIip = false;
    std::array<uint8_t, 16> m_last{};
    int m_seen = 0;
};

}  // namespace hwsim
