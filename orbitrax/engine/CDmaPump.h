#pragma once
// One DMA pump of the card library: a thread that moves 4096-byte blocks between two locked host buffers
// and one of the main board's FIFOs, with the board's DMA state machine for its direction. The pump's
// state is shared with its thread, so a thread that hangs in the driver past the stop time-out can be
// left behind safely.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "orbitrax/engine/CCardLibrary.h"
#include "orbitrax/engine/CKivaDriver.h"
#include "platform/Event.h"
#include "platform/ThreadPriority.h"

namespace orbitrax {

struct DmaPumpContext {
    std::shared_ptr<CKivaDriver> driver;
    CardHandle card = 0;
    CardTimings timings;
    std::function<void(const std::string&)> log;
    std::function<std::shared_ptr<platform::Event>(const std::string&)> createEvent;
    std::shared_ptr<platform::Event> noSignal;  // pulsed by readers after repeated time-outs
};

class CDmaPump {
public:
    CDmaPump(PumpDirection direction, DmaPumpContext context);
    ~CDmaPump();  // stops the pump (without waiting past the stop time-out)
    CDmaPump(const CDmaPump&) = delete;
    CDmaPump& operator=(const CDmaPump&) = delete;

    // 0; -1 an event, the thread or its DMA buffers cannot be had; -3 the thread did not report its start.
    int Start();
    // 0; -1 when the thread did not end within the stop time-out (it is left to end on its own).
    int Stop();
    bool Running() const;
    // The pump thread takes this priority at its next step (idle while the output is paused).
    void SetPriority(platform::ThreadPriority priority);
    // The thread still exists (it may hang in the driver after a failed stop).
    bool ThreadAlive() const;

    // Play: copies words into the buffers, handing each full buffer to the thread; blocks while both are
    // full. 0, or -1 when the pump stops or is not running.
    int Write(const uint32_t* words, std::size_t count);
    // Play: every whole buffer handed over has gone to the board (called by the writer's thread).
    bool Drained() const;
    // Record: one 4096-byte block; 4096, or 0 when the pump stops first.
    int ReadBlock(uint8_t* block);

    struct State;

private:
    PumpDirection m_direction;
    DmaPumpContext m_context;
    std::shared_ptr<State> m_state;
};

}  // namespace orbitrax
