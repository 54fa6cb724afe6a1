#include "orbitrax/options/ModulatorCard.h"

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "orbitrax/analysis/TmccDecode.h"
#include "orbitrax/engine/CCardLibrary.h"

namespace orbitrax {

namespace {
// Window 1 registers.
constexpr uint32_t kProgram = 0, kInterrupt = 4, kModeStatus = 8, kIipSelect = 16, kIipData = 20, kCommand = 24;
constexpr uint32_t kNvram = 1024, kBand = 1028, kSynth = 1032, kDac = 1036, kVersionA = 1040, kVersionB = 1044;
constexpr uint32_t kDpll = 1048, kClock = 1052;
constexpr uint32_t kCoderData = 2048, kNextStrobe = 2052, kCurrentStrobe = 2056, kCoderMode = 2172;
constexpr uint32_t kCoderStatus = 2288, kCoderVersion = 2292;
constexpr uint32_t kFramerData = 3072, kFramerEnable = 3076, kFramerModeGuard = 3080, kOperatingType = 3084;
constexpr uint32_t kFramer3088 = 3088, kTmccStrobe = 3092, kFramer3096 = 3096, kFramerStatus = 3100;
constexpr uint32_t kFramerStatusClear = 3104, kFramerVersion = 3108, kEmergency = 3136, kTmccFirst = 3200;
constexpr uint32_t kControlWord = kiva::kOptionControl;  // window 0
constexpr uint32_t kEnableAll = 0xAA;
constexpr uint32_t kCtlBit4 = 1u << 4, kCtlBit5 = 1u << 5, kCtlBit6 = 1u << 6, kCtlStrobe = 1u << 11;
// Synthesiser devices by latch-enable bit.
constexpr int kDds = 3, kPll1 = 4, kPll2 = 5;
constexpr std::size_t kMaxFpgaBytes = 1000000;

std::string WorkingFolder() {
    char buf[4096];
    const char* cwd = getcwd(buf, sizeof buf);
    return std::string(cwd ? cwd : ".") + "/kvr_config/";
}

std::string Joined(const std::string& folder, const char* file) {
    if (!folder.empty() && folder.back() != '/') return folder + "/" + file;
    return folder + file;
}
}  // namespace

ModulatorCard::ModulatorCard(std::shared_ptr<CKivaDriver> driver, OptionBoard fitted, ModulatorTimings timings)
    : m_card(std::move(driver), fitted), m_t(timings) {}

ModulatorCard::~ModulatorCard() { Close(); }

void ModulatorCard::SetConfigFolder(const std::string& folder) {
    m_folder = folder;
    m_folderSet = true;
}

std::string ModulatorCard::LastError() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_error;
}

bool ModulatorCard::IsOpen() const { return m_card.IsOpen(); }

void ModulatorCard::Delay(int reads) const {
    for (int i = 0; i < reads; ++i) (void)m_card.Read32(0, kControlWord);
}

// ---- Open and configure ----

int ModulatorCard::Open() {
    Close();
    if (!m_folderSet) {
        m_folder = WorkingFolder();
        m_folderSet = true;
    }
    std::unique_lock<std::mutex> g(m_lock);
    m_error.clear();
    m_control = 0;
    m_channel = 13;
    m_running = false;
    m_cal.fill(CalRecord{});
    int rc = m_card.Open(OptionBoard::IsdbtModulator);
    if (rc != 0) {
        m_error = rc == OptionCardAccess::kNoCard ? "no modulator card on the bus" : "the modulator card cannot be opened";
        return rc;
    }
    Write(kInterrupt, 0);
    g.unlock();
    rc = m_card.EnableInterrupt(InterruptAck{1, kInterrupt}, [this] { OnInterrupt(); });
    g.lock();
    if (rc != 0) {
        m_error = "the modulator card's interrupt cannot be registered";
        g.unlock();
        m_card.Close();
        return -5;
    }
    Write(kInterrupt, 0);
    m_events.clear();
    for (const char* name : kModulatorEventNames) {
        auto e = platform::Event::Create(name, platform::Event::Reset::Auto, false);
        if (!e) {
            m_error = std::string("the event ") + name + " cannot be created";
            g.unlock();
            m_card.Close();
            return -6;
        }
        m_events.push_back(std::move(e));
    }

    rc = 0;
    if (LoadFpga(true, Joined(m_folder, kCoderFile)) != 0) rc |= kCoderNotLoaded;
    if (LoadFpga(false, Joined(m_folder, kFramerFile)) != 0) rc |= kFramerNotLoaded;
    if (rc != 0) return rc;

    m_control &= ~(kCtlBit5 | kCtlBit6);
    WriteControlWord();
    Write(kModeStatus, 2);
    Write(kCommand, 140);
    Write(kCoderData, 0);
    FramerReset();

    // Initialise: calibration, synthesisers, DAC, clocks.
    NvramImage words{};
    for (int a = 0; a < kNvramWords; ++a) words[static_cast<std::size_t>(a)] = NvramRead(static_cast<uint32_t>(a));
    ParseNvram(words, m_cal);  // a checksum error leaves the defaults
    Write(kSynth, 0);
    ProgramSynth(kPll1, 0, 24);
    ProgramSynth(kPll2, 0, 24);
    ProgramDds(0);
    Write(kDac, 192);
    m_dacLines = 64;
    Write(kDac, m_dacLines);
    (void)Read(kVersionA);
    (void)Read(kVersionB);
    Write(kDpll, 0);
    Write(kClock, 10);
    static constexpr uint8_t kDacInit[5] = {0, 128, 0, 0, 0};
    for (uint32_t r = 0; r < 5; ++r) DacWrite(r, kDacInit[r]);
    for (uint32_t w : {0x1C7816u, 0x1C7812u, 0x1C7813u, 0x00FFFCu, 0x180001u}) ProgramSynth(kPll1, w, 24);
    ProgramChannel();
    return 0;
}

void ModulatorCard::Close() {
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (!m_card.IsOpen()) return;
        Write(kInterrupt, 0);
        m_running = false;
    }
    m_card.Close();  // waits for a running interrupt handler
    std::lock_guard<std::mutex> g(m_lock);
    m_events.clear();
}

int ModulatorCard::LoadFpga(bool coder, const std::string& path) {
    const uint32_t port = coder ? kCoderData : kFramerData;
    Write(kProgram, 0);
    Write(kProgram, coder ? 1 : 16);
    Write(kProgram, 0);
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) {
        m_error += (m_error.empty() ? "" : "; ") + std::string("cannot open the FPGA file " + path);
        return -1;
    }
    // The header ends with four 0xFF bytes in a row, within the first 101 bytes.
    int run = 0;
    for (int n = 0; run < 4; ++n) {
        const int c = std::fgetc(f.get());
        if (c == EOF || n >= 101) {
            m_error += (m_error.empty() ? "" : "; ") + std::string("no configuration data in the FPGA file " + path);
            return -1;
        }
        run = c == 0xFF ? run + 1 : 0;
    }
    for (int i = 0; i < 4; ++i) Write(port, 0xFF);
    std::size_t total = 4;
    uint8_t buf[128];
    for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, f.get())) > 0;) {
        total += got;
        if (total > kMaxFpgaBytes) {
            m_error += (m_error.empty() ? "" : "; ") + std::string("the FPGA file " + path + " is too large");
            return -1;
        }
        for (std::size_t i = 0; i < got; ++i) Write(port, buf[i]);
    }
    for (int i = 0; i < 20; ++i) Write(port, 0);
    Write(kProgram, 0);
    const uint32_t done = coder ? 4 : 64;
    for (int poll = 0; poll < m_t.donePolls; ++poll) {
        if (Read(kProgram) & done) return 0;
        Delay(m_t.doneWaitReads);
    }
    m_error += (m_error.empty() ? "" : "; ") + std::string("the card did not take the FPGA file " + path);
    return -1;
}

void ModulatorCard::WriteControlWord() {
    // Bit 11 strobes the new word into the card.
    const uint32_t keep = m_card.Read32(0, kControlWord) & ~0x870u;
    m_card.Write32(0, kControlWord, keep | m_control);
    m_card.Write32(0, kControlWord, keep | m_control | kCtlStrobe);
    m_card.Write32(0, kControlWord, keep | m_control);
}

void ModulatorCard::FramerReset() {
    Write(kFramerData, 0);
    Write(kFramer3096, 0);
    Write(kFramerEnable, 1);
    Write(kOperatingType, 1);
}

void ModulatorCard::PulseNext() {
    Write(kNextStrobe, 0);
    Delay(m_t.pulseReads);
    Write(kNextStrobe, 1);
    Delay(m_t.pulseReads);
}

// ---- Channel: DAC calibration, band select, synthesisers ----

void ModulatorCard::ProgramChannel() {
    const CalRecord& cal = m_cal[static_cast<std::size_t>(m_channel - 1)];
    const auto bytes = DacCalibrationBytes(cal);
    for (uint32_t i = 0; i < bytes.size(); ++i) DacWrite(5 + i, bytes[i]);
    m_band = (m_band & 0x3B) | BandSelectBits(m_channel);
    Write(kBand, m_band);
    const ChannelEntry* e = FindChannel(m_channel);
    if (!e) return;
    const int device = m_channel > 12 ? kPll1 : kPll2;
    for (uint32_t w : PllWords(*e)) ProgramSynth(device, w, 24);
    ProgramDds(e->dds);
}

void ModulatorCard::ProgramSynth(int device, uint64_t word, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
        const uint32_t d = static_cast<uint32_t>((word >> i) & 1);
        Write(kSynth, d);
        Write(kSynth, d | 2);
        Write(kSynth, d);
    }
    Write(kSynth, 1u << device);
    Write(kSynth, 0);
}

void ModulatorCard::ProgramDds(uint32_t word) {
    // 32 bits least significant first, then eight zero bits.
    uint64_t sent = 0;
    for (int i = 0; i < 32; ++i) sent = (sent << 1) | ((word >> i) & 1);
    ProgramSynth(kDds, sent << 8, 40);
}

void ModulatorCard::DacWrite(uint32_t reg, uint8_t value) {
    const uint32_t base = m_dacLines & 0xF0;
    auto bit = [&](uint32_t b) {
        const uint32_t v = base | 4 | (b ? 2 : 0);
        Write(kDac, v);
        Write(kDac, v | 8);
        Write(kDac, v);
    };
    auto instruction = [&](bool read) {
        const uint32_t ins = (read ? 0x80u : 0u) | (reg & 0x1F);  // one byte: n - 1 = 0
        for (int i = 7; i >= 0; --i) bit((ins >> i) & 1);
    };
    Write(kDac, base);
    instruction(false);
    for (int i = 7; i >= 0; --i) bit((value >> i) & 1);
    Write(kDac, base);
    // Read the register back.
    instruction(true);
    uint32_t back = 0;
    for (int i = 0; i < 8; ++i) {
        Write(kDac, base | 4 | 8);
        back = (back << 1) | (Read(kDac) & 1);
        Write(kDac, base | 4);
    }
    Write(kDac, base);
    (void)back;
}

void ModulatorCard::SetOutput(uint32_t bitsToClear, uint32_t bitsToSet) {
    m_dacLines = (m_dacLines & ~bitsToClear) | bitsToSet;
    Write(kDac, m_dacLines);
}

// ---- Settings ----

int ModulatorCard::SetChannel(int channel) {
    if (!FindChannel(channel)) return 1;
    std::lock_guard<std::mutex> g(m_lock);
    m_channel = channel;
    if (m_card.IsOpen()) ProgramChannel();
    return 0;
}

int ModulatorCard::Channel() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_channel;
}

int ModulatorCard::SetRecordClock(int on) {
    if (on != 0 && on != 1) return 1;
    std::lock_guard<std::mutex> g(m_lock);
    m_recordClock = on;
    // The record clock comes from the ASI input, or from the card's own clock.
    Write(kDpll, on ? 99 : 0);
    Write(kCommand, on ? 134 : 132);
    return 0;
}

int ModulatorCard::SetControlBit(int bit, int value) {
    if ((bit != 4 && bit != 5 && bit != 6) || (value != 0 && value != 1)) return 1;
    std::lock_guard<std::mutex> g(m_lock);
    const uint32_t mask = 1u << bit;
    m_control = value ? (m_control | mask) : (m_control & ~mask);
    WriteControlWord();
    return 0;
}

void ModulatorCard::CopyParameters(const analysis::IsdbtInfo& info) {
    std::lock_guard<std::mutex> g(m_lock);
    m_params = info;
}

bool ModulatorCard::Running() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_running;
}

// ---- Start and stop ----

void ModulatorCard::ProgramTmcc(const analysis::IsdbtConfiguration& c) {
    const auto bytes = TmccBytes(c);
    for (uint32_t i = 0; i < bytes.size(); ++i) Write(kTmccFirst + 4 * i, bytes[i]);
}

void ModulatorCard::ProgramLayers(const analysis::IsdbtConfiguration& c) {
    for (const RegisterWrite& w : LayerRegisters(c)) Write(w.offset, w.value);
}

// Everything of a start but the channel: mode, guard, TMCC, layers. A mode change reprograms this alone.
void ModulatorCard::ProgramConfiguration() {
    Write(kFramerModeGuard, FramerModeGuard(m_params.current.mode, m_params.current.guardInterval));
    Write(kOperatingType, 1);
    Write(kFramer3088, 0);
    Write(kEmergency, m_params.emergencyAlarm & 1u);
    ProgramTmcc(m_params.current);
    Write(kTmccStrobe, 0);
    ProgramTmcc(m_params.next);
    Write(kTmccStrobe, 0);
    ProgramLayers(m_params.current);
    Write(kCurrentStrobe, 1);
    Write(kCurrentStrobe, 0);
    ProgramLayers(m_params.next);
    Write(kNextStrobe, 0);
    Write(kNextStrobe, 1);
}

int ModulatorCard::Start() {
    std::lock_guard<std::mutex> g(m_lock);
    StopLocked();
    Write(kCoderData, 0);
    Write(kCoderMode, CoderModeCode(m_params.current.mode));
    PulseNext();
    FramerReset();
    ProgramChannel();
    ProgramConfiguration();
    Write(kOperatingType, 1);
    Delay(m_t.lockWaitReads);
    bool locked = false;
    for (int poll = 0; poll < m_t.lockPolls && !locked; ++poll) {
        locked = Read(kDpll) & 0x80;
        if (!locked) Delay(m_t.lockWaitReads);
    }
    if (!locked) return kUnlocked;
    EnableInterrupts();
    m_running = true;
    SetOutput(0x70, 0);
    Write(kCommand, 142);
    return 0;
}

void ModulatorCard::EnableInterrupts() {
    Write(kFramerStatusClear, 0);
    Write(kInterrupt, kEnableAll);
}

void ModulatorCard::Stop() {
    std::lock_guard<std::mutex> g(m_lock);
    StopLocked();
}

void ModulatorCard::StopLocked() {
    m_running = false;
    Write(kInterrupt, 0);
    OutputOff();
}

// ---- Calibration ----

void ModulatorCard::CalibrationModeOn() {
    std::lock_guard<std::mutex> g(m_lock);
    OutputOff();
}

void ModulatorCard::CalibrationModeOff() {
    std::lock_guard<std::mutex> g(m_lock);
    OutputOff();
    Write(kOperatingType, 1);
}

void ModulatorCard::CalibrationSignal(bool on) {
    std::lock_guard<std::mutex> g(m_lock);
    if (on)
        SetOutput(0x50, 0x20);
    else
        SetOutput(0x30, 0x40);
}

int ModulatorCard::SetCalibration(int channel, const CalRecord& record) {
    if (!FindChannel(channel)) return 1;
    if (CheckCalRecord(record) != CalField::None) return 2;
    std::lock_guard<std::mutex> g(m_lock);
    m_cal[static_cast<std::size_t>(channel - 1)] = record;
    const int keep = m_channel;
    m_channel = channel;
    if (m_card.IsOpen()) ProgramChannel();
    m_channel = keep;
    return 0;
}

int ModulatorCard::GetCalibration(int channel, CalRecord& record) const {
    if (!FindChannel(channel)) return 1;
    std::lock_guard<std::mutex> g(m_lock);
    record = m_cal[static_cast<std::size_t>(channel - 1)];
    return 0;
}

int ModulatorCard::LoadCalibration() {
    std::lock_guard<std::mutex> g(m_lock);
    NvramImage words{};
    for (int a = 0; a < kNvramWords; ++a) words[static_cast<std::size_t>(a)] = NvramRead(static_cast<uint32_t>(a));
    return ParseNvram(words, m_cal);
}

int ModulatorCard::StoreCalibration() {
    std::lock_guard<std::mutex> g(m_lock);
    const NvramImage words = BuildNvram(m_cal);
    NvramEnable(true);
    for (int a = 0; a < kNvramWords; ++a) NvramWrite(static_cast<uint32_t>(a), words[static_cast<std::size_t>(a)]);
    NvramEnable(false);
    return 0;
}

// ---- Serial EEPROM on register 1024: bit 2 select, bit 1 data in, bit 3 clock, bit 0 data out ----

void ModulatorCard::NvramSelect(bool on) { Write(kNvram, on ? 4 : 0); }

void ModulatorCard::NvramBit(bool bit) {
    const uint32_t v = 4 | (bit ? 2u : 0u);
    Write(kNvram, v);
    for (int i = 0; i < 4; ++i) Write(kNvram, v | 8);
    Write(kNvram, v);
}

uint16_t ModulatorCard::NvramRead(uint32_t address) {
    NvramSelect(false);
    NvramSelect(true);
    for (bool b : {true, true, false}) NvramBit(b);
    for (int i = 7; i >= 0; --i) NvramBit((address >> i) & 1);
    uint32_t word = 0;
    for (int i = 0; i < 16; ++i) {
        Write(kNvram, 4 | 8);
        word = (word << 1) | (Read(kNvram) & 1);
        Write(kNvram, 4);
    }
    Write(kNvram, 4 | 8);
    Write(kNvram, 4);
    NvramSelect(false);
    return static_cast<uint16_t>(word);
}

void ModulatorCard::NvramWrite(uint32_t address, uint16_t word) {
    NvramSelect(false);
    NvramSelect(true);
    for (bool b : {true, false, true}) NvramBit(b);
    for (int i = 7; i >= 0; --i) NvramBit((address >> i) & 1);
    for (int i = 15; i >= 0; --i) NvramBit((word >> i) & 1);
    NvramSelect(false);
    Delay(m_t.nvramLowReads);
    NvramSelect(true);
    Delay(m_t.nvramHighReads);
    for (int poll = 0; poll < m_t.nvramPolls; ++poll)
        if (Read(kNvram) & 1) break;
    NvramSelect(false);
}

void ModulatorCard::NvramEnable(bool on) {
    NvramSelect(false);
    NvramSelect(true);
    for (bool b : {true, false, false, on, on, false, false, false, false, false, false}) NvramBit(b);
    NvramSelect(false);
}

// ---- Versions, lock ----

std::array<uint8_t, 5> ModulatorCard::ReadVersions() const {
    std::lock_guard<std::mutex> g(m_lock);
    return {static_cast<uint8_t>(Read(kVersionB) & 0x0F), static_cast<uint8_t>(m_card.Read32(0, kControlWord) >> 24),
            static_cast<uint8_t>(Read(kVersionA)), static_cast<uint8_t>(Read(kCoderVersion)),
            static_cast<uint8_t>(Read(kFramerVersion))};
}

bool ModulatorCard::DigitalPllLocked() const {
    if (!m_card.IsOpen()) return false;
    return m_card.Read32(1, kDpll) & 0x80;
}

// ---- The interrupt handler (the driver's interrupt thread) ----

void ModulatorCard::SetEvent(const char* name) {
    for (const auto& e : m_events)
        if (e->Name() == name) e->Set();
}

void ModulatorCard::OnInterrupt() {
    std::lock_guard<std::mutex> g(m_lock);
    const uint32_t status = Read(kInterrupt);
    if (!(status & 0x55)) return;
    m_inInterrupt = true;
    auto field = [&](int i) { return ((status >> (2 * i)) & 3) == 3; };
    bool any = false;
    if (field(0)) {  // mode change
        any = true;
        (void)Read(kModeStatus);
        if (Read(kCommand) & 1) {
            Write(kIipSelect, 4);
            uint8_t iip[20] = {};
            for (int i = 0; i < 16; ++i) iip[i] = static_cast<uint8_t>(Read(kIipData));
            analysis::DecodeIip(iip, m_params);
            Write(kCoderData, 0);
            Write(kCoderMode, CoderModeCode(m_params.current.mode));
            PulseNext();
            FramerReset();
            ProgramConfiguration();
            Write(kOperatingType, 1);
            Write(kCommand, 140);
            Write(kCommand, 142);
            Write(kModeStatus, 2);
            EnableInterrupts();
        }
    }
    if (field(3)) {  // clock
        any = true;
        const uint32_t clock = Read(kClock);
        if ((clock & 0x03) == 0x03) {
            Write(kClock, (clock | 0x80) & ~2u);
            SetEvent("KvrDPllUnlock");
        } else if ((clock & 0x0C) == 0x0C) {
            SetEvent("KvrPllUnlock");
        } else if ((clock & 0x30) == 0x30) {
            SetEvent("KvrPll2Unlock");
        } else if ((clock & 0xC0) == 0xC0) {
            Write(kClock, (clock | 2) & ~0x80u);
            SetEvent("KvrDPllLocked");
        }
    }
    if (field(1)) {  // coder
        any = true;
        const uint32_t coder = Read(kCoderStatus);
        Write(kCoderData, 0);
        if (coder & 2) {
            Write(kVersionB, 64);
            Write(kVersionB, 0);
        }
        if (coder & 7) {
            StopLocked();
            SetEvent(coder & 4 ? "KvrTsSyncLoss" : coder & 2 ? "KvrDllU600Unlock" : "KvrFifoEmptyFull");
        }
    }
    if (field(2)) {  // framer
        any = true;
        const uint32_t framer = Read(kFramerStatus);
        Write(kFramerStatusClear, 0);
        if (framer & 1) {
            Write(kVersionB, 128);
            Write(kVersionB, 0);
        }
        if ((framer & 2) || !(framer & 1)) {
            EnableInterrupts();
            SetOutput(0x70, 0);
        } else {
            StopLocked();
            SetEvent("KvrDllU700Unlock");
        }
    }
    if (!any && m_running) EnableInterrupts();
    EnableInterrupts();
    m_inInterrupt = false;
}

}  // namespace orbitrax
