#pragma once
// The SMPTE 310M option's block of settings (option board 7). With the board fitted and m_port310m set,
// the instrument is in SMPTE 310M port mode: 188-byte packets at the VSB rate, TS sync, no external
// parallel or serial clock.

#include <cstdint>

#include "orbitrax/app/OptionPortSettings.h"

class CInstrument;

// The two SMPTE 310M rates as ratios of 27 Mbit/s: 8VSB 19.392658, 16VSB 38.785317 Mbit/s.
constexpr uint32_t kVsbRateNum = 4637;
constexpr uint32_t kVsb8RateDen = 6456;
constexpr uint32_t kVsb16RateDen = 3228;

class CSmpte310mPort : public Smpte310mPortSettings {
public:
    explicit CSmpte310mPort(CInstrument& instrument) : m_instrument(&instrument) {}

    void ResetToDefaults();
    void Restore(const Smpte310mPortSettings& stored) { static_cast<Smpte310mPortSettings&>(*this) = stored; }
    const Smpte310mPortSettings& Stored() const { return *this; }

    // Switching to the 310M port moves an external parallel/serial clock to internal (refused with
    // -23990 outside Record mode), then sets the VSB rate, 188-byte packets and TS sync.
    int SetPort310m(bool on);
    // 0 8VSB, 1 16VSB; in port mode the play rate follows.
    int SetVsb16(bool on);
    int SetAsiFormat(int format);

    // The rate ratio of the chosen VSB mode.
    uint32_t RateDen() const { return m_vsb16 ? kVsb16RateDen : kVsb8RateDen; }

    CInstrument& Instrument() const { return *m_instrument; }
    void Rebind(CInstrument& instrument) { m_instrument = &instrument; }

private:
    CInstrument* m_instrument;
};
