#pragma once
// The application's hardware for tests: the card opens with the code it is given and reports the board it
// is given, and every call of the start-up and the orderly end is counted.

#include "orbitrax/app/CHardwareAccess.h"

class FakeHardware : public CHardwareAccess {
public:
    int OpenCard() override {
        ++opened;
        return openCode;
    }
    orbitrax::OptionBoard OptionBoard() override { return optionBoard; }
    int ApplyClockSource(orbitrax::ClockSource source) override {
        clockSource = static_cast<int>(source);
        return 0;
    }
    int StartEventMonitor(platform::MessageQueue&) override {
        ++monitors;
        return 0;
    }
    int StopPlay() override { return ++playStops, 0; }
    int StopCapture() override { return ++captureStops, 0; }
    void FreeWorkBuffers() override { ++frees; }
    int CloseCard() override { return ++closed, 0; }

    int openCode = 0;
    orbitrax::OptionBoard optionBoard = orbitrax::OptionBoard::None;
    int opened = 0, closed = 0, clockSource = -1, monitors = 0, playStops = 0, captureStops = 0, frees = 0;
};
