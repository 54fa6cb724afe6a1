/*
 * Models register space 1 of the card and leaves other spaces to OptionBoard. Read32 and Write32
 * decode the offset; writes to the serial registers are samples of line levels, from which the
 * EEPROM, synthesiser and DAC state machines find clock edges by comparing with the previous
 * sample. An FPGA's registers answer only after a program write and an accepted configuration
 * stream. The outside-condition hooks change status and then call Raise, while the remaining
 * accessors report what the host has done. One mutex, m_regs, guards this state: public methods
 * lock it and private helpers expect it to be held.
 */
#include "hwsim/options/ModulatorBoard.h"

namespace hwsim {

namespace {
constexpr uint32_t kProgram = 0, kInterrupt = 4, kModeStatus = 8, kIipSelect = 16, kIipData = 20, kCommand = 24;
constexpr uint32_t kNvram = 1024, kSynth = 1032, kDac = 1036, kVersionA = 1040, kVersionB = 1044;
constexpr uint32_t kDpll = 1048, kClockStatus = 1052;
constexpr uint32_t kCoderData = 2048, kCoderStatus = 2288, kCoderVersionReg = 2292;
constexpr uint32_t kFramerData = 3072, kFramerStatus = 3100, kFramerStatusClear = 3104, kFramerVersionReg = 3108;
// Windows that stay dead until their FPGA is configured. The framer window runs past its last
// named register, so 3112 to 3216 are gated too and otherwise act as plain storage.
constexpr uint32_t kCoderFirst = 2048, kCoderLast = 2292, kFramerFirst = 3072, kFramerLast = 3216;
constexpr uint8_t kSync[4] = {0xAA, 0x99, 0x55, 0x66};
// Clock status pairs.
constexpr uint32_t kDpllUnlockPair = 0x03, kDpllLockedPair = 0xC0;
}  // namespace

// The base gets the full hardware version, but only four bits are kept here because register 1044
// returns them beneath the upper four bits last written.
ModulatorBoard::ModulatorBoard(uint32_t hardwareVersion, uint32_t codeVersion)
    : OptionBoard(kType, hardwareVersion, codeVersion), m_hardwareVersion(hardwareVersion & 0xF) {
    // A card from the factory: an erased EEPROM.
    m_eeprom.Words().fill(0xFFFF);
}

// Until the host has initialised the clock this is false whatever the reference does.
bool ModulatorBoard::LockedLocked() const { return m_clockInitialised && m_referenceLocked; }

// Callers hold m_regs, which is not recursive, so this must not lock. An event whose enable bit is
// clear is dropped, not latched: enabling the field later does not bring it back. For kCoder (1)
// the enable is 8 and the pending bit 4.
void ModulatorBoard::Raise(Field field) {
    const uint32_t enable = 2u << (2 * field), pending = 1u << (2 * field);
    if (!(m_interrupt & enable)) return;
    m_interrupt |= pending;
    RaiseInterrupt();
}

uint32_t ModulatorBoard::Read32(int space, uint32_t offset) {
    if (space != 1) return OptionBoard::Read32(space, offset);
    std::lock_guard<std::mutex> g(m_regs);
    const bool coder = m_fpga[0].done, framer = m_fpga[1].done;
    switch (offset) {
        case kProgram: return (coder ? 4u : 0u) | (framer ? 64u : 0u);
        case kInterrupt: return m_interrupt;
        case kModeStatus: return m_modeStatus;
        // Each read consumes a byte. After the sixteenth the result is 0 until a select write of 4
        // or a new IIP rewinds the index.
        case kIipData: return m_iipRead < m_iip.size() ? m_iip[m_iipRead++] : 0;
        case kCommand: return m_iipAvailable ? 1u : 0u;
        // This read has a side effect: DataOut counts down a running programming cycle.
        case kNvram: return m_eeprom.DataOut() ? 1u : 0u;
        // Returns the lines as last written, with bit 0 replaced by the DAC's own output.
        case kDac: return (m_dacLines & ~1u) | (m_dacOut ? 1u : 0u);
        case kVersionA: return kVersion1040;
        case kVersionB: return (m_reg1044 & 0xF0) | m_hardwareVersion;
        case kDpll: return LockedLocked() ? 0x80u : 0u;
        case kClockStatus: return m_clockStatus;
        default: break;
    }
    if (offset >= kCoderFirst && offset <= kCoderLast) {
        // An unconfigured FPGA reads as all ones, and this test must precede the status and
        // version cases.
        if (!coder) return 0xFFFFFFFFu;
        if (offset == kCoderStatus) return m_coderStatus;
        if (offset == kCoderVersionReg) return kCoderVersion;
    }
    if (offset >= kFramerFirst && offset <= kFramerLast) {
        if (!framer) return 0xFFFFFFFFu;
        if (offset == kFramerStatus) return m_framerStatus;
        if (offset == kFramerVersionReg) return kFramerVersion;
    }
    // Other offsets read back the last accepted write, or 0 if there was none.
    auto it = m_written.find(offset);
    return it == m_written.end() ? 0 : it->second;
}

void ModulatorBoard::Write32(int space, uint32_t offset, uint32_t value) {
    if (space != 1) {
        OptionBoard::Write32(space, offset, value);
        return;
    }
    std::lock_guard<std::mutex> g(m_regs);
    // Configuration data is streamed, not kept as register values.
    if (offset == kCoderData && m_fpga[0].loading) return FeedLoader(m_fpga[0], static_cast<uint8_t>(value));
    if (offset == kFramerData && m_fpga[1].loading) return FeedLoader(m_fpga[1], static_cast<uint8_t>(value));
    // Dropped writes return before m_written is touched, so Register does not show them either.
    // The loader checks come first because configuration data arrives while done is still false.
    if (offset >= kCoderFirst && offset <= kCoderLast && !m_fpga[0].done) return;
    if (offset >= kFramerFirst && offset <= kFramerLast && !m_fpga[1].done) return;
    m_written[offset] = value;
    switch (offset) {
        case kProgram:
            for (int i = 0; i < 2; ++i) {
                Loader& l = m_fpga[static_cast<std::size_t>(i)];
                // Bit 0 programs the coder and bit 4 the framer. A set bit discards the earlier
                // configuration, so done drops at once and the registers go dead again.
                if (value & (i == 0 ? 1u : 16u)) {
                    l = Loader{};
                    l.loading = true;
                } else if (l.loading) {
                    // Reached on a write with the bit clear, both at the end of the program pulse
                    // and after the stream; EndLoad tells the two apart by the byte count.
                    EndLoad(l);
                }
            }
            break;
        // Enables are taken from the value, but a pending bit survives only if it was set and is
        // written as 1. With 0x0C held, writing 0x08 acknowledges the coder event and keeps its
        // enable.
        case kInterrupt: m_interrupt = (value & 0xAA) | (m_interrupt & value & 0x55); break;
        case kModeStatus:
            if (value & 2) m_modeStatus = 0;
            break;
        case kIipSelect:
            if (value == 4) m_iipRead = 0;
            break;
        case kCommand:
            m_command = value;
            // Withdraws the IIP; DeliverIip offers one again only while the last command is 142.
            if (value == 140) m_iipAvailable = false;
            break;
        case kNvram: m_eeprom.Lines(value & 4, value & 8, value & 2); break;
        case kSynth: SynthLines(value); break;
        case kDac: DacLines(value); break;
        case kVersionB:
            // A DLL reset is counted on the falling edge, bit 6 for the coder and bit 7 for the
            // framer, so the old value must be compared before it is replaced.
            if ((m_reg1044 & 64) && !(value & 64)) ++m_dllResets[0];
            if ((m_reg1044 & 128) && !(value & 128)) ++m_dllResets[1];
            m_reg1044 = value;
            break;
        case kClockStatus:
            // Initialisation is never undone afterwards. The write also replaces any lock or
            // unlock bits gathered so far.
            if (value == 10) m_clockInitialised = true;
            m_clockStatus = value;
            break;
        case kFramerStatusClear: m_framerStatus = 0; break;
        default: break;
    }
}

void ModulatorBoard::FeedLoader(Loader& l, uint8_t byte) {
    ++l.received;
    if (l.received <= 4) {
        // A wrong byte ends loading, so later data writes are dropped until a new program pulse.
        if (byte != 0xFF) l.loading = false;  // the stream must open with the dummy bytes
        return;
    }
    if (l.received <= 8) {
        if (byte != kSync[l.received - 5]) l.loading = false;
        return;
    }
    l.bytes.push_back(byte);
}

void ModulatorBoard::EndLoad(Loader& l) {
    // With 16 as the minimum, 24 received bytes are needed. A shorter count leaves loading on,
    // which lets the pulse's own falling write pass with 0 bytes received.
    if (l.received >= 8 + kMinConfigBytes) {
        l.loading = false;
        l.done = true;
    }
}

void ModulatorBoard::SynthLines(uint32_t value) {
    const uint32_t rising = value & ~m_synthLines;
    // The clock is handled before the latches, so a bit clocked in the same write as a latch
    // belongs to that word.
    if (rising & 2) m_synthBits.push_back(value & 1);
    for (Synth device : {Synth::Dds, Synth::Pll1, Synth::Pll2}) {
        // The enum value is the latch's bit number: Dds (3) latches on a rise of mask 8.
        if (!(rising & (1u << static_cast<int>(device)))) continue;
        SynthWord w{device, static_cast<int>(m_synthBits.size()), 0};
        for (bool b : m_synthBits) w.value = (w.value << 1) | (b ? 1u : 0u);
        m_synthWords.push_back(w);
        m_synthBits.clear();
    }
    m_synthLines = value;
}

void ModulatorBoard::DacLines(uint32_t value) {
    const bool select = value & 4, clock = value & 8, data = value & 2;
    const bool wasSelected = m_dacLines & 4, wasClock = m_dacLines & 8;
    m_dacLines = value;
    // Deselecting abandons a partial transfer, while registers whose eight bits were complete keep
    // their new values.
    if (!select) {
        m_dacState = DacState::Idle;
        return;
    }
    if (!wasSelected) {
        m_dacState = DacState::Instruction;
        m_dacBits = 0;
        m_dacShift = 0;
    }
    // Selection is handled above, so a write raising select and clock together already clocks the
    // first instruction bit.
    if (!clock || wasClock) return;
    // One rising edge of the clock.
    const int byteIndex = m_dacBits / 8;  // in the data phase: which byte, last register first
    switch (m_dacState) {
        case DacState::Instruction:
            m_dacShift = (m_dacShift << 1) | data;
            // The instruction holds read in bit 7, count minus one in bits 6 and 5, and the
            // address below. 0x64 is a write of four bytes from address 4, stored in registers 7,
            // 6, 5, 4.
            if (++m_dacBits == 8) {
                m_dacRead = m_dacShift & 0x80;
                m_dacCount = static_cast<int>((m_dacShift >> 5) & 3) + 1;
                m_dacAddress = m_dacShift & 0x1F;
                m_dacState = m_dacRead ? DacState::Read : DacState::Write;
                m_dacBits = 0;
                m_dacShift = 0;
            }
            break;
        case DacState::Write:
            if (byteIndex >= m_dacCount) break;
            m_dacShift = (m_dacShift << 1) | data;
            if (++m_dacBits % 8 == 0) {
                // byteIndex was taken before the bit count moved on, so the eighth bit still
                // belongs to its own byte. The mask wraps addresses past 31.
                m_dac[(m_dacAddress + static_cast<uint32_t>(m_dacCount - 1 - byteIndex)) & 31] =
                    static_cast<uint8_t>(m_dacShift);
                m_dacShift = 0;
            }
            break;
        case DacState::Read:
            if (byteIndex >= m_dacCount) {
                m_dacOut = false;
                break;
            }
            // Data goes out most significant bit first, starting on the clock edge after the
            // instruction's eighth.
            m_dacOut = (m_dac[(m_dacAddress + static_cast<uint32_t>(m_dacCount - 1 - byteIndex)) & 31] >>
                        (7 - m_dacBits % 8)) & 1;
            ++m_dacBits;
            break;
        case DacState::Idle: break;
    }
}

void ModulatorBoard::SetReferenceLocked(bool locked) {
    std::lock_guard<std::mutex> g(m_regs);
    const bool before = LockedLocked();
    m_referenceLocked = locked;
    // Only a change of the resulting lock is an event, so a reference change before clock
    // initialisation leaves no status and no interrupt.
    if (before == LockedLocked()) return;
    m_clockStatus |= locked ? kDpllLockedPair : kDpllUnlockPair;
    Raise(kClock);
}

void ModulatorBoard::RaiseCoderStatus(uint32_t bits) {
    std::lock_guard<std::mutex> g(m_regs);
    m_coderStatus = bits;
    Raise(kCoder);
}

void ModulatorBoard::RaiseFramerStatus(uint32_t bits) {
    std::lock_guard<std::mutex> g(m_regs);
    m_framerStatus = bits;
    Raise(kFramer);
}

void ModulatorBoard::DeliverIip(const std::array<uint8_t, 16>& iip) {
    std::lock_guard<std::mutex> g(m_regs);
    m_iip = iip;
    m_iipRead = 0;
    // Availability depends on the last command, but mode status and the interrupt do not. The
    // stream tap does not call this for the first IIP it sees.
    if (m_command == 142) m_iipAvailable = true;
    m_modeStatus = 1;
    Raise(kModeChange);
}

void ModulatorBoard::SetNvram(const std::array<uint16_t, SerialEeprom::kWords>& words) {
    std::lock_guard<std::mutex> g(m_regs);
    // Replaces the contents directly, needing no write enable and adding nothing to the programmed
    // count.
    m_eeprom.Words() = words;
}

bool ModulatorBoard::Configured(Fpga which) const {
    std::lock_guard<std::mutex> g(m_regs);
    return m_fpga[static_cast<std::size_t>(which)].done;
}

std::vector<uint8_t> ModulatorBoard::ConfigurationBytes(Fpga which) const {
    std::lock_guard<std::mutex> g(m_regs);
    return m_fpga[static_cast<std::size_t>(which)].bytes;
}

uint32_t ModulatorBoard::Register(uint32_t offset) const {
    std::lock_guard<std::mutex> g(m_regs);
    auto it = m_written.find(offset);
    return it == m_written.end() ? 0 : it->second;
}

std::vector<ModulatorBoard::SynthWord> ModulatorBoard::SynthWords() const {
    std::lock_guard<std::mutex> g(m_regs);
    return m_synthWords;
}

uint32_t ModulatorBoard::DdsWord() const {
    std::lock_guard<std::mutex> g(m_regs);
    for (auto it = m_synthWords.rbegin(); it != m_synthWords.rend(); ++it) {
        // Searches from the newest word back, skipping other devices and words too short to hold
        // 32 bits.
        if (it->device != Synth::Dds || it->bits < 32) continue;
        // The first 32 bits sent are the word, least significant first.
        const uint64_t first32 = it->value >> (it->bits - 32);
        uint32_t word = 0;
        // Reverses the bit order: if only the first bit sent was 1, first32 is 0x80000000 and the
        // word is 1.
        for (int i = 0; i < 32; ++i) word |= static_cast<uint32_t>((first32 >> (31 - i)) & 1) << i;
        return word;
    }
    return 0;
}

std::array<uint8_t, 32> ModulatorBoard::DacRegisters() const {
    std::lock_guard<std::mutex> g(m_regs);
    return m_dac;
}

ModulatorBoard::Output ModulatorBoard::OutputState() const {
    std::lock_guard<std::mutex> g(m_regs);
    // These bits share register 1036 with the DAC's serial lines, so each write there sets the
    // output state too. Before the first write they are 0, which reads as On.
    const uint32_t bits = m_dacLines & 0x70;
    if (bits == 0) return Output::On;
    if (bits == 0x20) return Output::CalibrationSignal;
    return Output::Off;
}

std::array<uint16_t, SerialEeprom::kWords> ModulatorBoard::Nvram() const {
    std::lock_guard<std::mutex> g(m_regs);
    return m_eeprom.Words();
}

int ModulatorBoard::NvramWritesProgrammed() const {
    std::lock_guard<std::mutex> g(m_regs);
    return m_eeprom.WritesProgrammed();
}

bool ModulatorBoard::DigitalPllLocked() const {
    std::lock_guard<std::mutex> g(m_regs);
    return LockedLocked();
}

int ModulatorBoard::DllResets(Fpga which) const {
    std::lock_guard<std::mutex> g(m_regs);
    return m_dllResets[static_cast<std::size_t>(which)];
}

void ModulatorBoard::ClearSynthLog() {
    std::lock_guard<std::mutex> g(m_regs);
    m_synthWords.clear();
}

}  // namespace hwsim
