#pragma once
// "Set Non-TS Sync": the P-sync and D-valid signals that mark units in a Non-TS output.

#include <cstdint>

#include "orbitrax/app/CInstrument.h"

#include "orbitrax/dialogs/DialogFormat.h"

namespace orbitrax::dialogs {

class CNonTsSyncDialog {
public:
    static constexpr int kMin = 16;
    static constexpr int kMax = 255;

    explicit CNonTsSyncDialog(const InstrumentSettings& s)
        : m_psyncOn(s.m_psyncOn), m_interval(s.m_psyncInterval), m_dvalidOn(s.m_dvalidOn), m_width(s.m_dvalidWidth) {}

    bool PsyncOn() const { return m_psyncOn; }
    bool DvalidOn() const { return m_dvalidOn; }
    int64_t Interval() const { return m_interval; }
    int64_t Width() const { return m_width; }
    void SetPsyncOn(bool on) { m_psyncOn = on; }
    void SetDvalidOn(bool on) { m_dvalidOn = on; }
    void SetInterval(int64_t bytes) { m_interval = bytes; }
    void SetWidth(int64_t bytes) { m_width = bytes; }

    // The interval follows "Psync Enable"; the width needs both boxes.
    bool IntervalEnabled() const { return m_psyncOn; }
    bool WidthEnabled() const { return m_psyncOn && m_dvalidOn; }

    const char* Check() const;
    bool Accept(UserInterface& ui) const { return Passes(ui, Check()); }
    // P-sync and D-valid, then the Non-TS sync itself.
    int Apply(CInstrument& instrument) const;

private:
    bool m_psyncOn;
    int64_t m_interval;
    bool m_dvalidOn;
    int64_t m_width;
};

}  // namespace orbitrax::dialogs
