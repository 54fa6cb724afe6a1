#include "orbitrax/dialogs/CStartStopDialog.h"

#include <cmath>

#include "orbitrax/dialogs/DialogTexts.h"

namespace orbitrax::dialogs {

CStartStopDialog::CStartStopDialog(const InstrumentSettings& s)
    : m_unit(s.m_positionUnit),
      m_timing(s),
      m_start(s.m_startPos),
      m_stop(s.m_stopPos),
      m_last(s.m_lastPos),
      m_timeFormat(s.m_positionFormat == PositionFormat::Time) {}

const char* CStartStopDialog::CountFormatText() const {
    switch (m_unit) {
        case PositionUnit::SuperFrames: return "SF";
        case PositionUnit::Bytes: return "Bytes";
        default: return "Packets";
    }
}

uint64_t CStartStopDialog::MinimumLength() const {
    switch (m_unit) {
        case PositionUnit::SuperFrames: return 2;
        case PositionUnit::Bytes: return 104000;
        default: return 500;
    }
}

void CStartStopDialog::SetStop(uint64_t stop) {
    m_stop = stop;
    if (m_stop < m_start) m_start = m_stop;
}

void CStartStopDialog::MoveSlider(int percent) {
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    const uint64_t at = uint64_t((unsigned __int128)m_last * unsigned(percent) / 100);
    if (m_movingStop) {
        SetStop(at);
    } else {
        m_start = at;
    }
}

int CStartStopDialog::PercentOf(uint64_t position) const {
    return m_last == 0 ? 0 : int((unsigned __int128)position * 100 / m_last);
}

void CStartStopDialog::Reset() {
    m_start = 0;
    m_stop = m_last;
}

const char* CStartStopDialog::Check() const {
    if (m_stop > m_last) return kStopOutOfRange;
    if (m_stop <= m_start) return kStopNotAboveStart;
    if (m_stop - m_start < MinimumLength()) return kLengthOutOfLimits;
    return nullptr;
}

int CStartStopDialog::Apply(CInstrument& instrument) const {
    instrument.SetPositionFormat(m_timeFormat ? PositionFormat::Time : PositionFormat::Packets);
    return instrument.SetStartStopPositions(m_start, m_stop);
}

}  // namespace orbitrax::dialogs
