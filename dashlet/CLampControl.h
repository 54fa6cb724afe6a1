#pragma once
// The two panel lamps on the instrument's lamp message. wParam picks the lamp (0 play = panel lamp 8,
// 1 record = panel lamp 7, anything else: the message is ignored), lParam the state (1 lit, 2 blinking,
// anything else dark).
//
// There is one blink timer and one blink state for the whole program, so at most one lamp blinks: a
// blink request for one lamp ends the blinking of the other, which keeps the phase it last had, and an
// on or off request for either lamp stops any blinking.

#include <chrono>
#include <cstdint>
#include <functional>

namespace dashlet {

class CLampControl {
public:
    static constexpr std::chrono::milliseconds kBlinkInterval{700};

    // The frame's blink timer: its ticks come back as OnBlinkTimer.
    class BlinkTimer {
    public:
        virtual ~BlinkTimer() = default;
        virtual void Start(std::chrono::milliseconds interval) = 0;  // (re)starts
        virtual void Stop() = 0;
    };
    // Sends one lamp command to the panel: on or off, panel lamp number.
    using SendLamp = std::function<void(bool on, int lamp)>;

    CLampControl(SendLamp send, BlinkTimer& timer) : m_send(std::move(send)), m_timer(timer) {}

    // The lamp message; returns 0 as the message's result.
    intptr_t OnPanelLed(uintptr_t wParam, intptr_t lParam);
    // A tick of the blink timer: the blinking lamp flips its phase.
    void OnBlinkTimer();

    int BlinkingLamp() const { return m_blinking ? m_blinkLamp : 0; }  // 0: none blinks

private:
    SendLamp m_send;
    BlinkTimer& m_timer;
    bool m_blinking = false;  // the timer runs
    int m_blinkLamp = 0;
    bool m_blinkLit = false;
};

}  // namespace dashlet
