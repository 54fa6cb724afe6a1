#pragma once
// A simulated option interface board (types 1 to 7): its control register at offset 64 of address
// space 0, with the version bits read-only, and on the Univ I/F and BNC I/F the serial bus to the
// level-threshold converter (bit 8 data, bit 9 clock, bit 10 select), decoded into the 11-bit words the
// converter received. Boards with more than control bits (hwsim/options/) derive from it: they add their
// registers, their address spaces and, where they have one, an interrupt line.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace hwsim {

class OptionBoard {
public:
    static constexpr uint32_t kControlOffset = 64;

    OptionBoard(int type, uint32_t hardwareVersion, uint32_t codeVersion);
    virtual ~OptionBoard() = default;
    OptionBoard(const OptionBoard&) = delete;
    OptionBoard& operator=(const OptionBoard&) = delete;

    int Type() const { return m_type; }
    virtual uint32_t Read32(int space, uint32_t offset);
    virtual void Write32(int space, uint32_t offset, uint32_t value);

    // The sizes of the address spaces the card reports, and whether it has an interrupt line.
    virtual std::vector<uint64_t> SpaceSizes() const { return {128}; }
    virtual bool HasInterrupt() const { return false; }
    // Board time for the boards that keep their own: virtual (advanced by the bus) until the bus runs in
    // real time.
    virtual void Advance(uint64_t /*ns*/) {}
    virtual void StartRealTime() {}
    virtual void StopRealTime() {}

    // The interrupt line, edge-triggered: waits up to timeoutMs for an interrupt raised since the last
    // wait returned (or for `stop`); true when there was one.
    bool WaitInterrupt(const std::atomic<bool>& stop, int timeoutMs);
    void WakeInterruptWaiters();
    uint64_t InterruptsRaised() const;

    // What tests look at.
    uint32_t Control() const;
    std::vector<uint32_t> ConverterWords() const;  // completed 11-bit words, oldest first
    std::vector<uint32_t> ControlWrites() const;    // every value written to the control register
    void ClearLog();

protected:
    // Derived boards: the base's control register, and the interrupt edge.
    uint32_t ReadControl() const;
    void WriteControl(uint32_t value);
    void RaiseInterrupt();

private:
    int m_type;
    uint32_t m_versionBits;
    mutable std::mutex m_lock;
    uint32_t m_control = 0;
    uint32_t m_shift = 0;
    int m_bits = 0;
    std::vector<uint32_t> m_words;
    std::vector<uint32_t> m_writes;

    mutable std::mutex m_irqLock;
    std::condition_variable m_irqCv;
    uint64_t m_irqRaised = 0;
    uint64_t m_irqTaken = 0;
};

// The board for a configuration's option type (1 to 7): the derived boards for the cards that have
// registers of their own, the plain control register for the others.
std::unique_ptr<OptionBoard> MakeOptionBoard(int type, uint32_t hardwareVersion, uint32_t codeVersion);

}  // namespace hwsim
