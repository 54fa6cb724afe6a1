#pragma once
// "Start/Stop Position": where a playback starts and stops, in the file's position unit (packets,
// super-frames or bytes) or as a time at the play rate, with a two-thumb slider in percent of the last
// position.

#include <cstdint>
#include <string>

#include "orbitrax/app/CInstrument.h"

#include "orbitrax/dialogs/DialogFormat.h"

namespace orbitrax::dialogs {

class CStartStopDialog {
public:
    static constexpr uint64_t kSuperFrameBytes = 78336;

    explicit CStartStopDialog(const InstrumentSettings& s);

    // "Format": "Time", or the count named by the unit ("Packets", "SF", "Bytes").
    const char* CountFormatText() const;
    bool TimeFormat() const { return m_timeFormat; }
    void SetTimeFormat(bool time) { m_timeFormat = time; }

    uint64_t Start() const { return m_start; }
    uint64_t Stop() const { return m_stop; }
    uint64_t Last() const { return m_last; }
    uint64_t Length() const { return m_stop > m_start ? m_stop - m_start : 0; }
    // Typing a count; a stop below the start brings the start down to it.
    void SetStart(uint64_t start) { m_start = start; }
    void SetStop(uint64_t stop);
    // Typing a time (seconds at the play rate).
    void SetStartSeconds(int64_t seconds) { SetStart(PositionOf(seconds)); }
    void SetStopSeconds(int64_t seconds) { SetStop(PositionOf(seconds)); }

    // The slider: which thumb moves (" Start" or " Stop"), and moving it to a percentage.
    bool MovingStop() const { return m_movingStop; }
    void SetMovingStop(bool stop) { m_movingStop = stop; }
    void MoveSlider(int percent);
    int PercentOf(uint64_t position) const;
    // "Reset": start 0, stop at the last position.
    void Reset();

    // Seconds of a position (bytes x 8 / rate, rounded to the nearest second).
    int64_t SecondsOf(uint64_t position) const { return m_timing.PositionSeconds(position); }

    const char* Check() const;
    bool Accept(UserInterface& ui) const { return Passes(ui, Check()); }
    int Apply(CInstrument& instrument) const;

private:
    uint64_t PositionOf(int64_t seconds) const { return m_timing.PositionAtSeconds(seconds); }
    uint64_t MinimumLength() const;

    PositionUnit m_unit;
    InstrumentSettings m_timing;  // the unit, packet size and play rate the times are made with
    uint64_t m_start;
    uint64_t m_stop;
    uint64_t m_last;
    bool m_timeFormat;
    bool m_movingStop = false;
};

}  // namespace orbitrax::dialogs
