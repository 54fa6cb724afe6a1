#pragma once
// CInstrument's engine hooks over the card library and the clock programming: the clock source and
// rate go to the synthesisers, the external trigger and through-out to the board, and the input start
// programs the option interface with the record-side settings. The worker threads (input monitor,
// playback), the RAM buffer and the IEEE 1394 link belong to the engine and option issues; until those
// plug in here, they are kept as NullInstrumentEngine keeps them.

#include <memory>

#include "orbitrax/app/InstrumentEngine.h"
#include "orbitrax/engine/CPlayEngine.h"
#include "orbitrax/engine/CRamBuffer.h"

class CInstrument;

namespace orbitrax {
class CCardLibrary;
class CClockProgrammer;
}  // namespace orbitrax

class CCardInstrumentEngine : public NullInstrumentEngine {
public:
    CCardInstrumentEngine(CInstrument& instrument, orbitrax::CCardLibrary& card,
                         orbitrax::CClockProgrammer& clock)
        : m_inst(instrument), m_card(card), m_clock(clock) {}

    // Programs the option interface from the settings (what the input monitor reads when it starts).
    int StartInputMonitor() override;
    int ApplyClockSource(orbitrax::ClockSource source) override;
    int ProgramRate(uint32_t& num, uint32_t& den) override;
    int RateToRatio(double mbps, uint32_t& num, uint32_t& den) override;
    int ArmExternalTrigger(TriggerEdge edge) override;
    int SetThroughOut(bool on) override;

    int AllocateRamBuffer() override;
    void FreeRamBuffer() override;
    bool HasRamBuffer() const override { return m_ram.Allocated(); }
    uint8_t* RamBufferData(uint64_t& size) override;
    std::string RamBufferError() const override { return m_ramError; }

    int StartPlayback(const orbitrax::PlaySettings& settings, const orbitrax::PlayModeSettings& mode) override;
    int StopPlayback() override;
    int PausePlayback() override;
    bool PlaybackRunning() const override { return m_player && m_player->Playing() && !m_player->Draining(); }
    uint64_t PlaybackPacketsInPass() const override { return m_player ? m_player->PacketsInPass() : 0; }
    bool PlaybackRamReload() const override { return !m_player || m_player->RamReload(); }
    bool ClockUnlocked() override;

private:
    int ProgramPlayClock(const orbitrax::PlaySettings& settings, const orbitrax::PlayModeSettings& mode);
    int SetupOptionPortForPlay();

    CInstrument& m_inst;
    orbitrax::CCardLibrary& m_card;
    orbitrax::CClockProgrammer& m_clock;
    orbitrax::CRamBuffer m_ram;
    std::string m_ramError;
    std::unique_ptr<orbitrax::CPlayEngine> m_player;
};
