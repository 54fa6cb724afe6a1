#pragma once
// The 1394 option board's place in the main board's stream ports.
//
// Play: the played bytes reach the 1394 link first. While its transmitter carries the play output, they
// go onto the bus as IEC 61883-4 source packets, and what a device listening on that channel receives
// leaves by the play port: the TS packets of those source packets (188 bytes each, whatever the played
// packet size was, as a receiving device hands them on). Otherwise the bytes pass unchanged (the main
// board's own output).
//
// Record: while the card's record input is the 1394 receive, the bytes that arrive at the record port
// are what the devices on the bus send (each connected output plug talks them on its channel), and what
// the card's receive channel brings is what the main board records: the TS, or with 192-byte units the
// source packets with their headers (partial TS). Otherwise the record port is read as it is.

#include <memory>

#include "hwsim/StreamPort.h"
#include "hwsim/options/Iec61883.h"

namespace hwsim {

class Ieee1394Board;

class Ieee1394PlayTap : public StreamPort {
public:
    Ieee1394PlayTap(std::unique_ptr<StreamPort> inner, Ieee1394Board& board);

    void Write(const uint8_t* data, std::size_t size) override;
    void SetPacketSize(uint32_t packetSize) override;
    void Flush() override { m_inner->Flush(); }
    void SetTime(uint64_t ns) override { m_inner->SetTime(ns); }
    void SetSchedule(const ByteSchedule& schedule) override { m_inner->SetSchedule(schedule); }
    void SetPaceClock(std::shared_ptr<const PaceClock> clock) override {
        m_inner->SetPaceClock(std::move(clock));
    }
    Statistics GetStatistics() const override { return m_inner->GetStatistics(); }
    std::string StatusText() const override { return m_inner->StatusText(); }

    // Source packets that reached the port through a listening device.
    uint64_t SourcePacketsHeard() const { return m_listener.SourcePackets(); }

private:
    std::unique_ptr<StreamPort> m_inner;
    Ieee1394Board& m_board;
    uint32_t m_packetSize = 0;
    bool m_via1394 = false;
    ieee1394::CipListener m_listener;
};

class Ieee1394RecordTap : public StreamPort {
public:
    Ieee1394RecordTap(std::unique_ptr<StreamPort> inner, Ieee1394Board& board);

    std::size_t Read(uint8_t* data, std::size_t max) override;
    std::size_t DiscardPending() override;
    Statistics GetStatistics() const override { return m_inner->GetStatistics(); }
    std::string StatusText() const override { return m_inner->StatusText(); }

private:
    std::unique_ptr<StreamPort> m_inner;
    Ieee1394Board& m_board;
};

}  // namespace hwsim
