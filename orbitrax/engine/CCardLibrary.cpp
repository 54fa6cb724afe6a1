/*
 * Keeps one card handle, plus shadows of the interrupt-enable and mode registers, in Impl, and
 * guards register access, option-board changes and pump control with a single mutex. OpenCard
 * finds the board, hooks up the interrupt and creates the events; StartPump and StopPump then
 * switch option bits and interrupt sources around each CDmaPump run. The interrupt handler works
 * without that mutex, on atomics and a separate rate lock. Writers and readers copy a shared
 * pointer to the pump under the mutex and release it before they block, so a stop can still get
 * in.
 */
#include "orbitrax/engine/CCardLibrary.h"

#include <array>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "orbitrax/engine/CDmaPump.h"

namespace orbitrax {

using namespace kiva;

namespace {

// Only quoted in the log line; OpenCard's test compares the packed number, in which 601 stands for
// 6.01.
constexpr uint32_t kRequiredVersionMajor = 6, kRequiredVersionMinor = 1;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    // Text beyond 511 characters is cut off; the last byte is kept for the terminating zero.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

uint32_t GrayToBinary(uint32_t gray) {
    // Each binary bit is the exclusive-or of its Gray bit and every higher one.
    uint32_t bin = gray;
    // Doubling the shift (1, 2, 4, 8, 16) folds in all higher bits in five steps. Gray 110: 110 ^
    // 011 = 101, then 101 ^ 001 = 100, so the result is 4.
    for (uint32_t shift = 1; shift < 32; shift <<= 1)
        bin ^= bin >> shift;
    return bin;
}

// Option-board bits.
constexpr uint32_t kOptPumpPlay = 1u << 0, kOptReceive = 1u << 1, kOptTermination = 1u << 2,
                   kOptSerial = 1u << 3, kOptBit4 = 1u << 4, kOptBit5 = 1u << 5, kOptLevelBits = 0xC0u,
                   kOptExpansionIn = 1u << 8, kOptDheiThrough = (1u << 9) | (1u << 10), kOptStrobe = 1u << 11,
                   kOptPlayRuns = 1u << 14, kOptFalling = 1u << 15;
// Three bits of the same control register, which SetOptionLevel toggles by software as a serial
// port to the converter.
constexpr uint32_t kConvData = 1u << 8, kConvClock = 1u << 9, kConvSelect = 1u << 10;

// The threshold-converter words by level; `alt` is the BNC I/F value where it differs from the Univ I/F.
struct LevelWords {
    SignalLevel level;
    // Word 1 depends on the termination, words 2 and 3 on the fitted board, and word 4 on the
    // level alone.
    uint32_t word1On, word1Off;
    uint32_t word2Univ, word2Bnc;
    uint32_t word3Univ, word3Bnc;
    uint32_t word4;
    // Already in position within kOptLevelBits (0xC0), so it is OR-ed in without a shift.
    uint32_t levelBits;
};
constexpr LevelWords kLevelWords[] = {
    {SignalLevel::Ecl, 113, 95, 180, 183, 120, 170, 220, 64},
    {SignalLevel::Ttl, 150, 170, 128, 128, 220, 170, 220, 192},
    {SignalLevel::Lvds, 142, 157, 107, 107, 80, 80, 130, 64},
};

}  // namespace

// The helpers do not take `lock` themselves: the public methods hold it while they touch registers
// through them. The mutex is not recursive, so a helper must not call back into a public method
// that locks.
struct CCardLibrary::Impl {
    std::shared_ptr<CKivaDriver> driver;
    CardTimings timings;
    CardSinks sinks;

    mutable std::mutex lock;  // open/close, shadows' read-modify-write, pumps
    // Zero means closed, and Open() tests nothing else.
    CardHandle card = 0;
    PciSlot optionSlot;
    ::orbitrax::OptionBoard option = ::orbitrax::OptionBoard::None;
    // Changed under `lock` but read by the interrupt thread without it, hence atomic.
    std::atomic<uint32_t> intEnable{0};
    // Shadow of the mode register. It can change while the card is closed, and then no register is
    // written.
    std::atomic<uint32_t> mode{0};
    std::atomic<bool> triggerArmed{false};
    std::atomic<bool> paused{false};
    std::shared_ptr<platform::Event> extTrig, fullFifo, emptyFifo, noSignal, ramCopyPause;
    std::shared_ptr<CDmaPump> pumps[2];  // shared: a writer or reader may still be inside one
    // Noted by a play start and used by the following stop; it concerns the ASI and DHEI boards
    // only.
    bool throughOutWasOn = false;

    // Rate measurement, on the interrupt thread.
    std::mutex rateLock;
    // The last ten counter differences. `total` is kept equal to their sum, so a tick needs one
    // subtraction and one addition instead of a new summation.
    std::array<uint32_t, 10> ring{};
    std::size_t ringIndex = 0;
    uint64_t total = 0;
    uint32_t previous = 0;
    bool havePrevious = false;
    std::atomic<uint64_t> rate{0};
    std::atomic<uint32_t> timeCounter{0};

    // Record data taken from the pump but not yet handed out by ReadBytes/ReadWords.
    std::array<uint8_t, kBlockBytes> carry{};
    // Bytes from carryOffset up to carrySize are still to be delivered; equal values mean the
    // buffer is empty. ReadBytes uses these fields without `lock`, so only one thread at a time
    // may read.
    std::size_t carryOffset = 0, carrySize = 0;

    void Log(const std::string& line) {
        if (sinks.log)
            sinks.log(line);
    }
    bool Open() const { return card != 0; }
    uint32_t Read(int space, uint32_t offset) { return driver->Read32(card, space, offset); }
    void Write(int space, uint32_t offset, uint32_t value) { driver->Write32(card, space, offset, value); }

    void WriteIntEnable() { Write(kBoardSpace, kRegIntEnable, intEnable.load()); }
    void WriteMode() { Write(kBoardSpace, kRegMode, mode.load()); }

    void ClearRate() {
        std::lock_guard<std::mutex> g(rateLock);
        ring.fill(0);
        total = 0;
        // Makes the next tick a mere baseline. Without this the first difference would span the
        // time between two runs. ringIndex can stay as it is, since all slots are now equal.
        havePrevious = false;
        rate = 0;
    }

    // Runs on the driver's interrupt thread and takes only rateLock. One status word can carry
    // several sources, so each bit is tested on its own rather than as alternatives.
    void OnInterrupt() {
        uint32_t status = Read(kBoardSpace, kRegIntStatus);
        if (status & kIntRateTick) {
            timeCounter = Read(kBoardSpace, kRegTimeCounter);
            // The status register also carries the Gray-coded stream counter in bits 8 to 31,
            // which is why it is read a second time here.
            uint32_t counter = GrayToBinary((Read(kBoardSpace, kRegIntStatus) >> 8) & 0xFFFFFF);
            std::lock_guard<std::mutex> g(rateLock);
            if (havePrevious) {
                // For example, previous 0xFFFFF0 and counter 0x000010 give 0x20, that is 32,
                // across the wrap.
                uint32_t diff = (counter - previous) & 0xFFFFFF;  // mod 2^24: a wrap adds 2^24
                // The slot at ringIndex holds the oldest difference. It must leave the total
                // before the next line overwrites it.
                total = total - ring[ringIndex] + diff;
                ring[ringIndex] = diff;
                ringIndex = (ringIndex + 1) % ring.size();
                rate = total * 8;
            }
            previous = counter;
            havePrevious = true;
        }
        // The events can be null here, because OpenCard enables the interrupt before it creates
        // them.
        if ((status & kIntExtTrigger) && extTrig)
            extTrig->Set();
        if ((status & kIntPlayEmpty) && emptyFifo)
            emptyFifo->Set();
        if ((status & kIntRecordFull) && fullFifo)
            fullFifo->Set();
        // Acknowledges exactly the bits seen in the first read, so a source that comes up later in
        // the handler is not acknowledged unseen.
        Write(kBoardSpace, kRegIntAck, status);
        WriteIntEnable();
    }

    std::shared_ptr<platform::Event> CreateEvent(const std::string& name) {
        if (sinks.createEvent)
            return sinks.createEvent(name);
        // Auto-reset and initially not signalled.
        return platform::Event::Create(name, platform::Event::Reset::Auto, false);
    }

    void Release() {
        if (!card)
            return;
        // Both driver calls need the handle, so it is cleared only after them. The events go last,
        // once the interrupt that sets them has been disabled.
        driver->DisableInterrupt(card);
        driver->UnregisterCard(card);
        card = 0;
        extTrig.reset();
        fullFifo.reset();
        emptyFifo.reset();
        noSignal.reset();
        ramCopyPause.reset();
    }

    // Runs `change` on the option board's control register with the board opened for this access only.
    // Skipped (0) when the board is not one of `boards` or cannot be opened.
    template <class Change>
    int WithOption(std::initializer_list<::orbitrax::OptionBoard> boards, Change&& change) {
        // Must be called with `lock` held, as it reads option and optionSlot and the callers'
        // read-modify-write has to be undivided.
        bool fits = false;
        for (auto b : boards)
            fits = fits || b == option;
        if (!fits)
            return 0;
        CardInfo info;
        CardHandle h = 0;
        if (driver->GetCardInfo(optionSlot, info) != kDrvSuccess ||
            driver->RegisterCard(optionSlot, info, h) != kDrvSuccess) {
            Log("Failed opening the option board\n");
            return 0;
        }
        // These go through the temporary handle h, not through `card`: offset 64 is the option
        // board's control register here, but the interrupt acknowledge on the main board.
        auto read = [&] { return driver->Read32(h, kBoardSpace, kOptionControl); };
        auto write = [&](uint32_t v) { driver->Write32(h, kBoardSpace, kOptionControl, v); };
        change(read, write);
        driver->UnregisterCard(h);
        return 0;
    }

    int SetOptionBits(std::initializer_list<::orbitrax::OptionBoard> boards, uint32_t bits, bool on) {
        return WithOption(boards, [&](auto read, auto write) {
            uint32_t v = read();
            // The other bits are written back as read, so settings made by other setters survive.
            write(on ? v | bits : v & ~bits);
        });
    }
};

CCardLibrary::CCardLibrary(std::shared_ptr<CKivaDriver> driver, CardTimings timings, CardSinks sinks)
    : m(std::make_unique<Impl>()) {
    m->driver = std::move(driver);
    m->timings = timings;
    m->sinks = std::move(sinks);
    // Ensures a log sink exists, which also gives the pumps a usable one through their context.
    if (!m->sinks.log)
        m->sinks.log = [](const std::string& line) { std::fputs(("KIVADRIVER: " + line).c_str(), stderr); };
}

CCardLibrary::~CCardLibrary() { CloseCard(); }

int CCardLibrary::OpenCard() {
    std::lock_guard<std::mutex> g(m->lock);
    if (m->Open())
        return 1;
    if (!m->driver) {
        m->Log("Failed opening WinDriver device\n");
        return -3;
    }
    CKivaDriver& drv = *m->driver;

    uint32_t version = 0;
    if (drv.DriverVersion(version) != kDrvSuccess) {
        m->Log("Failed opening WinDriver device\n");
        return -3;
    }
    // 600 is refused and logged as 6.00; 601 is the lowest version accepted.
    if (version <= 600) {
        m->Log(Format("Incorrect WinDriver version. Expected %d.%02d, got %d.%02d\n", kRequiredVersionMajor,
                      kRequiredVersionMinor, version / 100, version % 100));
        return -3;
    }
    std::vector<PciCard> cards;
    uint32_t status = drv.ScanCards(kKivaVendorId, kMainBoardDeviceId, cards);
    if (status != kDrvSuccess) {
        m->Log(Format("WD_PciScanCards() failed with status 0x%x - %s\n", status, DriverStatusText(status).c_str()));
        return -3;
    }
    if (cards.empty()) {
        m->Log("no cards found\n");
        m->Log("Could not find PCI card\n");
        return -3;
    }
    if (cards.size() > 1) {
        m->Log(Format("Found %zu cards, expected one\n", cards.size()));
        return -4;
    }

    CardInfo info;
    status = drv.GetCardInfo(cards[0].slot, info);
    if (status != kDrvSuccess) {
        m->Log(Format("WD_PciGetCardInfo() failed with status 0x%x - %s\n", status, DriverStatusText(status).c_str()));
        return -1;
    }
    // Address spaces 0 (board) and 1 (bridge) must both be present, as must the interrupt.
    if (info.spaces.size() < 2 || !info.hasInterrupt) {
        m->Log("Card does not have all items expected for KIVADRIVER\n");
        return -1;
    }
    CardHandle card = 0;
    status = drv.RegisterCard(cards[0].slot, info, card);
    // A zero handle counts as a failure even with a success status, because zero marks the closed
    // state.
    if (status != kDrvSuccess || !card) {
        m->Log(Format("Failed locking device. Status 0x%x - %s\n", status, DriverStatusText(status).c_str()));
        return -1;
    }
    // Has to be stored before the first register write, since Impl::Write uses it.
    m->card = card;

    // Masks the four sources on the board before the handler is attached. Other bits of the shadow
    // are left alone.
    m->intEnable &= ~kIntAllSources;
    m->WriteIntEnable();

    // The handler holds a plain pointer to Impl, so the interrupt must be disabled before Impl is
    // destroyed; the destructor sees to that through CloseCard.
    Impl* impl = m.get();
    status = drv.EnableInterrupt(card, InterruptAck{kBoardSpace, kRegIntStatus}, [impl] { impl->OnInterrupt(); });
    if (status != kDrvSuccess) {
        m->Log(Format("Failed enabling interrupt. Status 0x%x - %s\n", status, DriverStatusText(status).c_str()));
        // Undone by hand instead of with Release(), which would also disable an interrupt that was
        // never enabled.
        drv.UnregisterCard(card);
        m->card = 0;
        return -5;
    }

    m->extTrig = m->CreateEvent("KivaExtTrigEvent");
    m->fullFifo = m->CreateEvent("KivaFullFIFOEvent");
    m->emptyFifo = m->CreateEvent("KivaEmptyFIFOEvent");
    m->noSignal = m->CreateEvent("KivaNoSignalEvent");
    if (!m->extTrig || !m->fullFifo || !m->emptyFifo || !m->noSignal) {
        m->Log("Failed creating the card's events\n");
        m->Release();
        return -6;
    }

    m->option = ::orbitrax::OptionBoard::None;
    std::vector<PciCard> all;
    // Scans with 0 for both ids and filters the result here. A failed scan is not an error: the
    // card opens with no option board.
    if (drv.ScanCards(0, 0, all) == kDrvSuccess)
        for (const PciCard& c : all)
            if (c.vendor == kKivaVendorId && c.device >= kOptionDeviceIdFirst && c.device <= kOptionDeviceIdFirst + 6) {
                // Relies on the enum following the device ids: 0x5556 gives 1 (ASI) and 0x555C
                // gives 7 (SMPTE 310M). The first match wins.
                m->option = static_cast<::orbitrax::OptionBoard>(c.device - kMainBoardDeviceId);
                m->optionSlot = c.slot;
                break;
            }

    m->Write(kBoardSpace, kRegOpen, 0);
    m->ramCopyPause = m->CreateEvent("KivaPlayRamCopyPause");
    if (!m->ramCopyPause) {
        m->Log("Failed creating the card's events\n");
        m->Release();
        return -6;
    }
    return 0;
}

int CCardLibrary::CloseCard() {
    // The pumps are stopped before the lock is taken, because StopPump locks the same mutex and
    // would deadlock otherwise.
    StopPump(PumpDirection::Play);
    StopPump(PumpDirection::Record);
    std::lock_guard<std::mutex> g(m->lock);
    if (!m->Open())
        return 0;
    m->intEnable &= ~kIntAllSources;
    m->WriteIntEnable();
    m->Release();
    m->option = ::orbitrax::OptionBoard::None;
    return 0;
}

bool CCardLibrary::IsOpen() const {
    std::lock_guard<std::mutex> g(m->lock);
    return m->Open();
}

::orbitrax::OptionBoard CCardLibrary::OptionBoard() const {
    std::lock_guard<std::mutex> g(m->lock);
    return m->option;
}

int CCardLibrary::MainBoardVersions(uint32_t& hardware, uint32_t& code) {
    std::lock_guard<std::mutex> g(m->lock);
    hardware = code = 0;
    if (!m->Open())
        return -1;
    uint32_t id = m->Read(kBoardSpace, kRegIdentity);
    // An identity of 0x00120003 gives hardware 3 and code 0x12.
    hardware = id & 0x7;
    code = (id >> 16) & 0xFF;
    return 0;
}

int CCardLibrary::OptionBoardVersions(uint32_t& hardware, uint32_t& code) {
    std::lock_guard<std::mutex> g(m->lock);
    hardware = code = 0;
    // No open card and no option board both count as success, with the two versions left at 0.
    if (!m->Open() || m->option == ::orbitrax::OptionBoard::None)
        return 0;
    CardInfo info;
    CardHandle h = 0;
    if (m->driver->GetCardInfo(m->optionSlot, info) != kDrvSuccess ||
        m->driver->RegisterCard(m->optionSlot, info, h) != kDrvSuccess) {
        m->Log("Failed opening the option board\n");
        return -1;
    }
    uint32_t v = m->driver->Read32(h, kBoardSpace, kOptionControl);
    m->driver->UnregisterCard(h);
    // A control word of 0x35200000 gives hardware 2 and code 0x35.
    hardware = (v >> 20) & 0xF;
    code = (v >> 24) & 0xFF;
    return 0;
}

int CCardLibrary::ReadRegister(int space, uint32_t offset, uint32_t& value) {
    std::lock_guard<std::mutex> g(m->lock);
    // Cleared first, so the caller gets 0 and not an old value when the call fails.
    value = 0;
    if (!m->Open()) {
        m->Log("Register access without an open card\n");
        return -1;
    }
    value = m->Read(space, offset);
    return 0;
}

int CCardLibrary::WriteRegister(int space, uint32_t offset, uint32_t value) {
    std::lock_guard<std::mutex> g(m->lock);
    if (!m->Open()) {
        m->Log("Register access without an open card\n");
        return -1;
    }
    // Bypasses the shadows: a value written here to the interrupt-enable or mode register is
    // replaced the next time the shadow is written.
    m->Write(space, offset, value);
    return 0;
}

int CCardLibrary::EnableInterrupts(uint32_t bits) {
    std::lock_guard<std::mutex> g(m->lock);
    if (!m->Open())
        return -1;
    // Bits outside the four sources are dropped silently.
    m->intEnable |= bits & kIntAllSources;
    m->WriteIntEnable();
    return 0;
}

int CCardLibrary::DisableInterrupts(uint32_t bits) {
    std::lock_guard<std::mutex> g(m->lock);
    if (!m->Open())
        return -1;
    m->intEnable &= ~(bits & kIntAllSources);
    m->WriteIntEnable();
    return 0;
}

uint32_t CCardLibrary::InterruptEnableShadow() const { return m->intEnable.load(); }

int CCardLibrary::SetStreamFormat(uint32_t interval, uint32_t width, bool forceOther) {
    // Zero is accepted besides 16 to 255 and ends up as a zero field in the mode word.
    auto inRange = [](uint32_t v) { return v == 0 || (v >= 16 && v <= 255); };
    if (!inRange(interval))
        return -1;
    // The comparison also means that interval 0 is accepted only together with width 0.
    if (!inRange(width) || width > interval)
        return -2;
    uint32_t code = 3;
    // Codes 0, 1 and 2 select the three known intervals; any other interval, or forceOther, keeps
    // code 3.
    if (!forceOther)
        code = interval == 188 ? 0 : interval == 204 ? 1 : interval == 208 ? 2 : 3;
    std::lock_guard<std::mutex> g(m->lock);
    // Clears the code (bits 2 and 3), width (16 to 23) and interval (24 to 31) and keeps the bits
    // owned by SetModeBit. Interval 204 with width 188 then sets 0xCBBB0004: 203, 187 and code 1.
    uint32_t v = m->mode.load() & ~(0xCu | 0xFFFF0000u);
    v |= code << 2;
    v |= (width ? width - 1 : 0) << 16;
    v |= (interval ? interval - 1 : 0) << 24;
    m->mode = v;
    if (m->Open())
        m->WriteMode();
    return 0;
}

int CCardLibrary::SetModeBit(ModeBit bit, bool value) {
    std::lock_guard<std::mutex> g(m->lock);
    // The enum value is the bit number, so Pause (11) gives the mask 0x800.
    uint32_t mask = 1u << static_cast<int>(bit);
    m->mode = value ? (m->mode.load() | mask) : (m->mode.load() & ~mask);
    if (m->Open())
        m->WriteMode();
    return 0;
}

uint32_t CCardLibrary::ModeWord() const { return m->mode.load(); }

int CCardLibrary::ArmExternalTrigger(bool on) {
    int rc = on ? EnableInterrupts(kIntExtTrigger) : DisableInterrupts(kIntExtTrigger);
    // The flag follows only a successful register change; with the card closed it keeps its old
    // value.
    if (rc == 0)
        m->triggerArmed = on;
    return rc;
}

bool CCardLibrary::IsExternalTriggerArmed() const { return m->triggerArmed; }

using OB = ::orbitrax::OptionBoard;

int CCardLibrary::SetOptionLevel(SignalLevel level, bool termination) {
    std::lock_guard<std::mutex> g(m->lock);
    const LevelWords* row = nullptr;
    for (const LevelWords& w : kLevelWords)
        if (w.level == level)
            row = &w;
    // Checked before the board is, so an unknown level gives -1 even with no option board fitted.
    if (!row)
        return -1;
    bool bnc = m->option == OB::BncIf;
    // The index of a word is also its address in the converter, so the order matters. Address 0
    // gets 128 for every level.
    const uint32_t words[5] = {128, termination ? row->word1On : row->word1Off, bnc ? row->word2Bnc : row->word2Univ,
                               bnc ? row->word3Bnc : row->word3Univ, row->word4};
    return m->WithOption({OB::UnivIf, OB::BncIf}, [&](auto read, auto write) {
        uint32_t saved = read();
        // All three converter lines start low, while the remaining option bits keep their state
        // throughout the transfer.
        uint32_t base = saved & ~(kConvData | kConvClock | kConvSelect);
        for (uint32_t i = 0; i < 5; ++i) {
            uint32_t word = (i << 8) | (words[i] & 0xFF);  // 3-bit address, 8-bit value
            // Sends 11 bits, highest first. Address 1 with value 113 is 0x171 and goes out as 001
            // 01110001.
            for (int bit = 10; bit >= 0; --bit) {
                uint32_t v = base | kConvSelect | (((word >> bit) & 1) ? kConvData : 0);
                // The data bit is put out with the clock low and held while the next write raises
                // the clock. Merging the two writes would change data and clock together.
                write(v);
                write(v | kConvClock);
            }
        }
        // Puts the converter lines back as they were found; the level bits change only after all
        // five words have been sent.
        write(saved);
        write((saved & ~kOptLevelBits) | row->levelBits);
    });
}

int CCardLibrary::SetOptionSerialFormat(bool serial) {
    std::lock_guard<std::mutex> g(m->lock);
    return m->SetOptionBits({OB::UnivIf}, kOptSerial, serial);
}

int CCardLibrary::SetOptionClockEdge(bool falling) {
    std::lock_guard<std::mutex> g(m->lock);
    return m->SetOptionBits({OB::UnivIf, OB::BncIf}, kOptFalling, falling);
}

int CCardLibrary::SetOptionTermination(bool on) {
    std::lock_guard<std::mutex> g(m->lock);
    return m->SetOptionBits({OB::UnivIf, OB::BncIf}, kOptTermination, on);
}

int CCardLibrary::SetOptionReceiveSingleEnded(bool singleEnded) {
    std::lock_guard<std::mutex> g(m->lock);
    return m->SetOptionBits({OB::UnivIf}, kOptReceive, singleEnded);
}

int CCardLibrary::SetOptionRecordPsync(bool on) {
    std::lock_guard<std::mutex> g(m->lock);
    return m->SetOptionBits({OB::UnivIf, OB::BncIf}, kOptBit4, on);
}

int CCardLibrary::SetOptionThroughOut(bool on) {
    std::lock_guard<std::mutex> g(m->lock);
    if (m->option == OB::Asi)
        return m->SetOptionBits({OB::Asi}, kOptBit5, on);
    // With a board other than DHEI, or none, this does nothing and returns 0.
    return m->SetOptionBits({OB::Dhei}, kOptDheiThrough, on);
}

int CCardLibrary::SetOptionExpansionIn(bool on) {
    std::lock_guard<std::mutex> g(m->lock);
    return m->SetOptionBits({OB::Dhei}, kOptExpansionIn, on);
}

int CCardLibrary::SetOptionDheiBit4(bool on) {
    std::lock_guard<std::mutex> g(m->lock);
    return m->SetOptionBits({OB::Dhei}, kOptBit4, on);
}

int CCardLibrary::SetOptionPiClock(int multiplier) {
    uint32_t bits;
    switch (multiplier) {
    // Two bits encode the factor: 1 is neither, 2 is bit 5, 4 is bit 11 and 8 is both.
    case 1: bits = 0; break;
    case 2: bits = kOptBit5; break;
    case 4: bits = kOptStrobe; break;
    case 8: bits = kOptBit5 | kOptStrobe; break;
    default: return -1;
    }
    std::lock_guard<std::mutex> g(m->lock);
    return m->WithOption({OB::UnivIf}, [&](auto read, auto write) {
        // Clears both bits and sets the new ones in a single write, so no other factor is selected
        // in between.
        write((read() & ~(kOptBit5 | kOptStrobe)) | bits);
    });
}

int CCardLibrary::SetAsiFormat(bool packet) {
    std::lock_guard<std::mutex> g(m->lock);
    return m->WithOption({OB::Asi}, [&](auto read, auto write) {
        uint32_t v = packet ? read() | kOptBit4 : read() & ~kOptBit4;
        write(v);
        write(v | kOptStrobe);  // the board takes the new format on this strobe
        write(v);
    });
}

int CCardLibrary::SetOptionPumpDirection(bool play) {
    std::lock_guard<std::mutex> g(m->lock);
    return m->SetOptionBits({OB::UnivIf, OB::BncIf, OB::Dhei, OB::Ieee1394, OB::IsdbtModulator, OB::Smpte310m},
                            kOptPumpPlay, play);
}

int CCardLibrary::StartPump(PumpDirection direction) {
    std::unique_lock<std::mutex> g(m->lock);
    if (!m->Open()) {
        m->Log("DMA pump start without an open card\n");
        return -1;
    }
    auto& pump = m->pumps[static_cast<int>(direction)];
    // A thread that outlived a failed stop also blocks a new start, so one direction never gets a
    // second pump beside it.
    if (pump && (pump->Running() || pump->ThreadAlive()))
        return -4;
    DmaPumpContext ctx;
    ctx.driver = m->driver;
    ctx.card = m->card;
    ctx.timings = m->timings;
    ctx.log = m->sinks.log;
    Impl* impl = m.get();
    ctx.createEvent = [impl](const std::string& name) { return impl->CreateEvent(name); };
    ctx.noSignal = m->noSignal;
    pump = std::make_shared<CDmaPump>(direction, ctx);
    int rc = pump->Start();
    if (rc != 0) {
        // If the thread is alive despite the error, the pump object is kept, and the next start is
        // refused with -4.
        if (!pump->ThreadAlive())
            pump.reset();
        return rc;
    }

    const bool play = direction == PumpDirection::Play;
    const std::initializer_list<OB> notAsi = {OB::UnivIf, OB::BncIf, OB::Dhei, OB::Ieee1394, OB::IsdbtModulator,
                                              OB::Smpte310m};
    m->SetOptionBits(notAsi, kOptPumpPlay, play);
    if (play) {
        m->SetOptionBits(notAsi, kOptPlayRuns, true);
        // The through-out is off while playing; remembered so that the stop can put it back.
        m->throughOutWasOn = false;
        // The board type decides which bits are meant: bit 5 on ASI, bits 9 and 10 on DHEI. On
        // other boards the flag stays false.
        m->WithOption({OB::Asi, OB::Dhei}, [&](auto read, auto write) {
            uint32_t bits = m->option == OB::Asi ? kOptBit5 : kOptDheiThrough;
            uint32_t v = read();
            m->throughOutWasOn = (v & bits) != 0;
            write(v & ~bits);
        });
    } else {
        m->SetOptionBits({OB::Dhei}, kOptBit4, true);
    }
    // The board latches its FIFO status while the interrupt is off: the end of the previous run (its
    // FIFO ran empty after the pump stopped, or filled up) is still pending and would fire the moment
    // the interrupt is enabled, and be taken for a fault of this run. It belongs to the run that ended.
    const uint32_t fifoSource = play ? kIntPlayEmpty : kIntRecordFull;
    m->Write(kBoardSpace, kRegIntAck, fifoSource);
    if (auto& stale = play ? m->emptyFifo : m->fullFifo) stale->ResetEvent();
    // Enabled only after the pending state and the stale event are cleared. The rate tick is
    // shared by both directions.
    m->intEnable |= fifoSource | kIntRateTick;
    m->WriteIntEnable();
    // Also restarts the measurement of a pump already running in the other direction, as there is
    // only one rate.
    m->ClearRate();
    if (!play) {
        // Drops the rest of the previous recording, which would otherwise come out ahead of the
        // new data.
        m->carryOffset = m->carrySize = 0;
    }
    return 0;
}

int CCardLibrary::StopPump(PumpDirection direction) {
    std::unique_lock<std::mutex> g(m->lock);
    auto& pump = m->pumps[static_cast<int>(direction)];
    if (!pump)
        return 0;
    if (!pump->Running()) {
        // A thread left behind by an earlier failed stop has been waited for once already.
        if (pump->ThreadAlive())
            return -1;
        pump.reset();
        return 0;
    }
    const bool play = direction == PumpDirection::Play;
    if (m->Open()) {
        auto& other = m->pumps[play ? 1 : 0];
        uint32_t bits = play ? kIntPlayEmpty : kIntRecordFull;
        // The rate tick stays enabled while the other direction still runs.
        if (!(other && other->Running()))
            bits |= kIntRateTick;
        m->intEnable &= ~bits;
        m->WriteIntEnable();
        const std::initializer_list<OB> notAsi = {OB::UnivIf, OB::BncIf, OB::Dhei, OB::Ieee1394, OB::IsdbtModulator,
                                                  OB::Smpte310m};
        m->SetOptionBits(notAsi, kOptPlayRuns, false);
        // Both calls belong to the condition, joined by the comma operator; only the one matching
        // the fitted board has an effect.
        if (play && m->throughOutWasOn)
            m->SetOptionBits({OB::Asi}, kOptBit5, true), m->SetOptionBits({OB::Dhei}, kOptDheiThrough, true);
        m->Write(kBoardSpace, kRegPumpStop, 0);
    }
    // Wake a writer held by a pause, then let go of the lock while the thread ends: it may need a
    // register access from another thread to get out of its loop.
    if (play && m->paused)
        if (auto p = platform::Event::Open("kivaPause"))
            p->Set();
    // Takes the pump out of its slot, so PumpRunning reports false from here on, while calls
    // already inside the pump keep it alive through their own pointers.
    std::shared_ptr<CDmaPump> stopping = std::move(pump);
    g.unlock();
    int rc = stopping->Stop();
    if (rc != 0) {
        m->Log(play ? "The play DMA pump did not stop\n" : "The record DMA pump did not stop\n");
        if (m->sinks.errorBeep)
            m->sinks.errorBeep();
        g.lock();
        // Kept so that a second start of this direction is refused until the thread has ended.
        if (!m->pumps[static_cast<int>(direction)])
            m->pumps[static_cast<int>(direction)] = std::move(stopping);
        return -1;
    }
    return 0;
}

bool CCardLibrary::PumpRunning(PumpDirection direction) const {
    std::lock_guard<std::mutex> g(m->lock);
    auto& pump = m->pumps[static_cast<int>(direction)];
    return pump && pump->Running();
}

int CCardLibrary::WriteWords(const uint32_t* words, std::size_t count) {
    std::shared_ptr<CDmaPump> pump;
    {
        std::lock_guard<std::mutex> g(m->lock);
        // The copy keeps the pump object alive during the blocking Write, which runs without the
        // lock.
        pump = m->pumps[0];
        if (!pump || !pump->Running())
            return -1;
    }
    // While the output is paused the writer waits for the resume ("kivaPause").
    while (m->paused) {
        auto p = platform::Event::Open("kivaPause");
        // Ends the wait with -1 if the event cannot be opened or the pump is stopped during the
        // pause.
        if (!p || !PumpRunning(PumpDirection::Play))
            return -1;
        // The 100 ms limit makes the loop look at the pause flag and the pump again even if no
        // signal arrives.
        p->Wait(100);
    }
    return pump->Write(words, count);
}

bool CCardLibrary::PlayPumpDrained() const {
    std::shared_ptr<CDmaPump> pump;
    {
        std::lock_guard<std::mutex> g(m->lock);
        pump = m->pumps[0];
    }
    // Asks a pump that is no longer running as well, as long as it is still in its slot.
    return !pump || pump->Drained();
}

int CCardLibrary::ReadBlock(uint32_t* block) {
    std::shared_ptr<CDmaPump> pump;
    {
        std::lock_guard<std::mutex> g(m->lock);
        pump = m->pumps[1];
        if (!pump || !pump->Running())
            return -1;
    }
    return pump->ReadBlock(reinterpret_cast<uint8_t*>(block));
}

long CCardLibrary::ReadBytes(uint8_t* bytes, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        // A new block is fetched only when the carry is used up. A request for 5000 bytes takes
        // 4096 from the first full block and 904 from the second, leaving 3192 for the next call.
        if (m->carryOffset == m->carrySize) {
            int got = ReadBlock(reinterpret_cast<uint32_t*>(m->carry.data()));
            // Bytes already copied take precedence over the code: the caller gets the short count
            // now, and the error or 0 only when a call delivers nothing.
            if (got <= 0)
                return done ? static_cast<long>(done) : got;
            m->carryOffset = 0;
            m->carrySize = static_cast<std::size_t>(got);
        }
        std::size_t n = std::min(count - done, m->carrySize - m->carryOffset);
        std::memcpy(bytes + done, m->carry.data() + m->carryOffset, n);
        m->carryOffset += n;
        done += n;
    }
    return static_cast<long>(done);
}

long CCardLibrary::ReadWords(uint32_t* words, std::size_t count) {
    long got = ReadBytes(reinterpret_cast<uint8_t*>(words), count * 4);
    // Codes pass through unchanged. A byte count is rounded down to whole words, so 10 bytes count
    // as 2.
    return got < 0 ? got : got / 4;
}

int CCardLibrary::SetPause(bool on) {
    // Called without holding the lock, since SetModeBit takes it.
    SetModeBit(ModeBit::Pause, on);
    // Has to change before the event is set, or a woken writer would still see the pause and wait
    // again.
    m->paused = on;
    if (!on)
        if (auto p = platform::Event::Open("kivaPause"))
            p->Set();
    return 0;
}

int CCardLibrary::SetPumpPriority(PumpDirection direction, platform::ThreadPriority priority) {
    std::lock_guard<std::mutex> g(m->lock);
    auto& pump = m->pumps[static_cast<int>(direction)];
    if (!pump || !pump->Running())
        return -1;
    pump->SetPriority(priority);
    return 0;
}

bool CCardLibrary::Paused() const { return m->paused; }

// Reads 0 after a pump start until the second tick, then climbs until ten differences are in the
// ring. A stop leaves the last value standing.
uint64_t CCardLibrary::MeasuredRate() const { return m->rate.load(); }

}  // namespace orbitrax
