/*
 * Lets tests drive a CInstrument with no hardware and no waiting. The instrument's calls go to an
 * engine that logs them as text in call order and moves the run-thread flag as a real monitor
 * would, while its sleeps only add to counters. A test sets the failure and result fields
 * beforehand, acts on the instrument, then looks at the log and the counters.
 */
#pragma once
// A CInstrument wired to a scripted face and a recording engine, with instant polls.

#include <string>
#include <vector>

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/app/ScriptedUserInterface.h"

class RecordingEngine : public NullInstrumentEngine {
public:
    explicit RecordingEngine(CInstrument& inst) : m_inst(inst) {}

    int StopInputMonitor() override {
        calls.push_back("stop-monitor");
        m_inst.SetRunThreadRunning(false);
        return 0;
    }
    int StartInputMonitor() override {
        calls.push_back("start-monitor");
        // The monitor reads the settings when it starts.
        levelsAtStart.push_back(m_inst.Settings().m_clockRising ? 1 : 0);
        // A failing start is logged like any other but leaves the run-thread flag alone. With
        // failStarts at 2, the first two starts return -32750 and the third succeeds.
        if (failStarts > 0) {
            --failStarts;
            return -32750;
        }
        m_inst.SetRunThreadRunning(true);
        return 0;
    }
    int ApplyClockSource(orbitrax::ClockSource source) override {
        calls.push_back("clock " + std::to_string(static_cast<int>(source)));
        return clockResult;
    }
    int ProgramRate(uint32_t& num, uint32_t& den) override {
        calls.push_back("rate " + std::to_string(num) + "/" + std::to_string(den));
        return 0;
    }
    int AllocateRamBuffer() override {
        calls.push_back("alloc-ram");
        // Only a negative ramResult replaces the outcome; otherwise the base class allocates and
        // its own result is returned.
        return ramResult < 0 ? ramResult : NullInstrumentEngine::AllocateRamBuffer();
    }
    void FreeRamBuffer() override {
        calls.push_back("free-ram");
        NullInstrumentEngine::FreeRamBuffer();
    }
    int ArmExternalTrigger(TriggerEdge edge) override {
        calls.push_back("trigger " + std::to_string(static_cast<int>(edge)));
        return 0;
    }
    int SetThroughOut(bool on) override {
        calls.push_back(std::string("through-out ") + (on ? "on" : "off"));
        return 0;
    }
    int Disconnect1394() override {
        calls.push_back("1394-disconnect");
        return 0;
    }
    int Setup1394ForPlay() override {
        calls.push_back("1394-play");
        return 0;
    }

    bool Called(const std::string& what) const {
        for (const auto& c : calls)
            if (c == what) return true;
        return false;
    }

    std::vector<std::string> calls;
    std::vector<int> levelsAtStart;
    int failStarts = 0;
    int clockResult = 0;
    int ramResult = 0;

private:
    CInstrument& m_inst;
};

struct InstrumentFixture {
    InstrumentFixture() : engine(inst) {
        inst.SetUserInterface(&ui);
        inst.SetEngine(&engine);
        inst.SetSleep([this](int ms) {
            sleptMs += ms;
            ++polls;
            // The flag drops during the poll itself, so a loop waiting for the thread sees it on
            // its next check. With 3, polls one and two change nothing and the third ends the run.
            if (stopAfterPolls >= 0 && polls >= stopAfterPolls) inst.SetRunThreadRunning(false);
        });
    }
    // Record mode with the input monitor running, as the frame leaves it.
    void EnterRecordMonitoring(orbitrax::OptionBoard board) {
        inst.SetOptionBoard(board);
        inst.SetRecordMode(true);
        inst.SetRunThreadRunning(true);
    }

    // Declared before the engine, which keeps a reference to it: members are built in this order
    // and destroyed in reverse.
    CInstrument inst;
    ScriptedUserInterface ui;
    RecordingEngine engine;
    int sleptMs = 0;
    int polls = 0;
    int stopAfterPolls = -1;  // the run thread ends after this many polls (-1: never by itself)
};
