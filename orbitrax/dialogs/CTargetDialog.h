#pragma once
// "Target": how much a capture records (a size in MiB or a time, kept in step through the record rate),
// where (RAM or disk, with its free space), the trigger position with its pre-trigger part, and "Ignore
// Dvalid". Choosing the medium takes effect at once (so that its free space can be shown); Cancel puts
// the medium back.

#include <cstdint>
#include <functional>
#include <string>

#include "orbitrax/app/CInstrument.h"

#include "orbitrax/dialogs/DialogFormat.h"

namespace orbitrax::dialogs {

class CTargetDialog {
public:
    static constexpr uint64_t kMiB = 1048576;

    struct Setup {
        uint64_t recordRateBps = 0;    // the measured input rate R
        bool ignoreDvalidOffered = false;  // the record interface has the D-valid input
        // The medium's free bytes (RAM: the RAM-mode buffer; disk: the record folder's disk).
        std::function<uint64_t(bool ram)> freeSpace;
        // Tells the instrument the medium at once.
        std::function<void(bool ram)> setMedium;
    };

    CTargetDialog(const InstrumentSettings& s, Setup setup);

    // ---- The size, in either form (the field being typed into is not rewritten by the view) ----
    int64_t SizeMB() const { return m_sizeMB; }
    int64_t Seconds() const { return m_seconds; }
    void SetSizeMB(int64_t mb);
    void SetTime(int64_t hours, int64_t minutes, int64_t seconds);
    bool BySize() const { return m_bySize; }  // "Format": "File Size", else "Time"
    void SetBySize(bool bySize) { m_bySize = bySize; }

    // ---- The trigger position and the pre-trigger part ----
    int Percent() const { return m_percent; }
    void SetPercent(int percent);
    int64_t PreTriggerMB() const { return m_sizeMB * m_percent / 100; }
    int64_t PreTriggerSeconds() const { return int64_t(double(m_seconds) * m_percent * 0.01); }
    std::string PercentText() const;  // "%d%%"

    // ---- "Without Limit": the largest size the medium takes ----
    bool Unlimited() const { return m_unlimited; }
    void SetUnlimited(bool on);
    bool SizeEditable() const { return !m_unlimited; }

    // ---- The medium ----
    bool Ram() const { return m_ram; }
    void ChooseMedium(bool ram);
    uint64_t FreeBytes() const { return m_free; }
    std::string FreeText() const;  // "(" size text " Free)"

    bool IgnoreDvalidEnabled() const { return m_setup.ignoreDvalidOffered; }
    bool IgnoreDvalid() const { return m_ignoreDvalid; }
    void SetIgnoreDvalid(bool on) { m_ignoreDvalid = on; }

    const char* Check() const;
    bool Accept(UserInterface& ui) const { return Passes(ui, Check()); }
    // Cancel: the medium that was set when the dialog opened.
    void Cancel();
    // The frame's part of OK: refused with a capture running (the medium goes back too); else stores the
    // size, trigger position, medium, "Ignore Dvalid" (when offered), format, unlimited and time.
    int Apply(CInstrument& instrument);

private:
    int64_t SecondsOf(int64_t mb) const;
    int64_t MbOf(int64_t seconds) const;
    int64_t LargestSize() const;

    Setup m_setup;
    int64_t m_sizeMB;
    int64_t m_seconds;
    int64_t m_openedMB;
    int m_percent;
    bool m_bySize;
    bool m_unlimited = false;
    bool m_ram;
    bool m_openedRam;
    uint64_t m_free = 0;
    bool m_ignoreDvalid;
};

}  // namespace orbitrax::dialogs
