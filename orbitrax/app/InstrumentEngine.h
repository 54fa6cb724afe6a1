#pragma once
// What CInstrument needs from the layers below it: the play and record engines, the clock programming
// and the card library. The engine issues fill this in; until then NullInstrumentEngine accepts every
// request, so the settings behave and the card stays as it is.

#include <cstdint>

class InstrumentEngine {
public:
    virtual ~InstrumentEngine() = default;

    // Record mode: the input monitor reads the option-interface fields when it starts.
    virtual int StopInputMonitor() = 0;
    virtual int StartInputMonitor() = 0;

    // Clock programming (0 or a negative code). ProgramRate may change the ratio to the one that the
    // synthesiser really makes.
    virtual int ApplyClockSource(int source) = 0;
    virtual int ProgramRate(uint32_t& num, uint32_t& den) = 0;
    // A rate in Mbit/s as a ratio of 27 Mbit/s; negative when it cannot be converted.
    virtual int RateToRatio(double mbps, uint32_t& num, uint32_t& den) = 0;

    // RAM mode buffer: allocate and lock one (0, or negative when it cannot be had), or free it.
    virtual int AllocateRamBuffer() = 0;
    virtual void FreeRamBuffer() = 0;
    virtual bool HasRamBuffer() const = 0;

    // Card: external start/stop input (0 off, 1 rising, 2 falling edge); the option's through-out now.
    virtual int ArmExternalTrigger(int edge) = 0;
    virtual int SetThroughOut(bool on) = 0;

    // IEEE 1394 option: drop any connection; set the port up for playing.
    virtual int Disconnect1394() = 0;
    virtual int Setup1394ForPlay() = 0;
};

class NullInstrumentEngine : public InstrumentEngine {
public:
    int StopInputMonitor() override { return 0; }
    int StartInputMonitor() override { return 0; }
    int ApplyClockSource(int) override { return 0; }
    int ProgramRate(uint32_t&, uint32_t&) override { return 0; }
    int RateToRatio(double mbps, uint32_t& num, uint32_t& den) override;
    int AllocateRamBuffer() override {
        m_ram = true;
        return 0;
    }
    void FreeRamBuffer() override { m_ram = false; }
    bool HasRamBuffer() const override { return m_ram; }
    int ArmExternalTrigger(int) override { return 0; }
    int SetThroughOut(bool) override { return 0; }
    int Disconnect1394() override { return 0; }
    int Setup1394ForPlay() override { return 0; }

private:
    bool m_ram = false;
};
