#pragma once
// The "Executing" window of a run: its bar advances in steps of 2 % (or of 100 / total % per
// super-frame for runs shorter than 50 super-frames), and after five seconds it says how long is left.

#include <cstdint>
#include <string>

namespace plexor::ui {

class CProgressModel {
public:
    explicit CProgressModel(uint32_t total) : m_total(total) {}

    // `done` super-frames written after `elapsed` seconds.
    void Update(uint32_t done, double elapsed);
    // The end of a successful run: the bar full.
    void Complete() { m_percent = 100; }

    uint32_t Total() const { return m_total; }
    int Percent() const { return m_percent; }
    const std::string& Remaining() const { return m_remaining; }

    // The remaining-time text for s seconds left.
    static std::string RemainingText(uint64_t seconds);

private:
    uint32_t m_total;
    int m_percent = 0;
    std::string m_remaining;
};

}  // namespace plexor::ui
