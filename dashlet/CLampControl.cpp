/*
 * Turns a lamp message into a panel command sent at once, and timer ticks into alternating on and
 * off commands for the lamp stored last.
 */
#include "dashlet/CLampControl.h"

#include "dashlet/DashletMessages.h"

namespace dashlet {

intptr_t CLampControl::OnPanelLed(uintptr_t wParam, intptr_t lParam) {
    int lamp = 0;
    if (wParam == 0) lamp = kPlayLamp;
    if (wParam == 1) lamp = kRecordLamp;
    if (lamp == 0) return 0;

    if (lParam == 2) {
        m_blinking = true;
        m_blinkLamp = lamp;
        // Blinking begins dark, so the first tick, 700 ms later, lights the lamp.
        m_blinkLit = false;
        m_send(false, lamp);
        m_timer.Start(kBlinkInterval);
        return 0;
    }
    m_blinking = false;
    m_timer.Stop();
    m_send(lParam == 1, lamp);
    return 0;
}

void CLampControl::OnBlinkTimer() {
    if (!m_blinking) return;  // a tick that was due when the timer stopped
    m_blinkLit = !m_blinkLit;
    m_send(m_blinkLit, m_blinkLamp);
}

}  // namespace dashlet
