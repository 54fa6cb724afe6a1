#pragma once
// "PCR Inaccuracy": the stress waveform put on one PCR PID (pattern, period, amplitude in 27 MHz ticks,
// pulse width), with a read-out of the amplitude as a time. "Apply" sets the stress, "Undo" removes it.

#include <cstdint>
#include <string>

#include "orbitrax/app/CInstrument.h"

#include "orbitrax/dialogs/DialogFormat.h"

namespace orbitrax::dialogs {

class CPcrInaccuracyDialog {
public:
    static constexpr int kPatterns = 7;
    static const char* PatternText(int index);  // "Sine" ... "Offset"

    // The PCR PID under the tree's cursor (and the item's second PID); `japanese` is the language flag.
    CPcrInaccuracyDialog(const InstrumentSettings& s, int pid, int pid2, bool japanese = false);

    int Pattern() const { return int(m_pattern); }
    void SetPattern(int index);
    int64_t Period() const { return m_period; }
    int64_t Amplitude() const { return m_amplitude; }
    int64_t PulseWidth() const { return m_pulseWidth; }
    void SetPeriod(int64_t v) { m_period = v; }
    void SetAmplitude(int64_t v) { m_amplitude = v; }
    void SetPulseWidth(int64_t v) { m_pulseWidth = v; }
    bool Japanese() const { return m_japanese; }

    bool PeriodEnabled() const;
    bool PulseWidthEnabled() const { return m_pattern == orbitrax::StressPattern::Pulse; }
    bool UndoEnabled() const { return m_appliedNow; }
    // "/ 27MHz : ..." for the amplitude; in Japanese the micro sign is the Shift-JIS pair 0x83 0xCA.
    std::string Readout() const { return Readout(m_amplitude, m_japanese); }
    static std::string Readout(int64_t amplitude, bool japanese);

    // "Apply": nullptr or the refusal's text.
    std::string Check() const;
    bool Accept(UserInterface& ui) const { return Passes(ui, Check()); }
    // The stress as "Apply" sets it, or (undo) switched off.
    PcrStressSetting Applied() const;
    PcrStressSetting Undone() const;

private:
    int m_pid;
    int m_pid2;
    bool m_japanese;
    bool m_appliedNow;
    PcrStressSetting m_current;
    orbitrax::StressPattern m_pattern;
    int64_t m_period;
    int64_t m_amplitude;
    int64_t m_pulseWidth;
};

}  // namespace orbitrax::dialogs
