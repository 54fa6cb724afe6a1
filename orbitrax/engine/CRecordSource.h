#pragma once
// Where the record engine takes the incoming stream from: the card library's record pump on the
// instrument, a scripted source in tests.

#include <cstdint>

namespace orbitrax {

class CCardLibrary;

class CRecordSource {
public:
    virtual ~CRecordSource() = default;
    // 0, or a negative code when the pump cannot be started.
    virtual int Start() = 0;
    virtual void Stop() = 0;
    virtual bool Running() const = 0;
    // One 4096-byte block; fewer bytes (0) when the source stops or fails before the block is complete.
    virtual int ReadBlock(uint8_t* block) = 0;
    // Bit/s of the input over the last second; 0 without input.
    virtual uint64_t MeasuredRate() const = 0;
};

// The card library's record pump. Start waits (polls times pollMs) for a pump that still ends.
class CCardRecordSource : public CRecordSource {
public:
    explicit CCardRecordSource(CCardLibrary& card, int polls = 100, int pollMs = 100)
        : m_card(card), m_polls(polls), m_pollMs(pollMs) {}

    int Start() override;
    void Stop() override;
    bool Running() const override;
    int ReadBlock(uint8_t* block) override;
    uint64_t MeasuredRate() const override;

private:
    CCardLibrary& m_card;
    int m_polls;
    int m_pollMs;
};

}  // namespace orbitrax
