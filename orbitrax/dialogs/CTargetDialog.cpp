/*
 * Keeps a capture's size and time in step, measures the size against the free space of the chosen
 * medium and hands the result to the instrument. The settings are copied in on opening, and edits
 * stay in the members until Apply, except for the medium, which goes out through a callback at
 * once. Check has to pass before Apply, because Apply does not repeat the space test.
 */
#include "orbitrax/dialogs/CTargetDialog.h"

#include <algorithm>

#include "orbitrax/dialogs/DialogFormat.h"
#include "orbitrax/dialogs/DialogTexts.h"

namespace orbitrax::dialogs {

namespace {
constexpr uint64_t kBitsPerMiB = 8388608;
}

CTargetDialog::CTargetDialog(const InstrumentSettings& s, Setup setup)
    : m_setup(std::move(setup)),
      m_sizeMB(s.m_recordSizeMB),
      m_seconds(0),
      m_openedMB(s.m_recordSizeMB),
      m_percent(std::clamp(int(s.m_triggerPercent), 0, 100)),
      m_bySize(s.m_targetBySize),
      m_ram(s.m_ramSource),
      m_openedRam(s.m_ramSource),
      m_ignoreDvalid(s.m_ignoreDvalid) {
    // Without a measured rate the size cannot be turned into a time, so the stored time is kept.
    m_seconds = m_setup.recordRateBps ? SecondsOf(m_sizeMB) : s.m_recordSeconds;
    m_free = m_setup.freeSpace ? m_setup.freeSpace(m_ram) : 0;
    // Comes last because the largest size is worked out from m_free, m_ram and m_percent.
    if (s.m_unlimited) SetUnlimited(true);
}

// Rounds down: 100 MiB at 20,000,000 bits per second is 838,860,800 / 20,000,000, so 41 seconds. A
// rate of 0 gives 0 instead of a division by zero.
int64_t CTargetDialog::SecondsOf(int64_t mb) const {
    const uint64_t r = m_setup.recordRateBps;
    return r == 0 ? 0 : int64_t(uint64_t(std::max<int64_t>(mb, 0)) * kBitsPerMiB / r);
}

// Also rounds down, so a round trip can lose a little: the 41 seconds above come back as 97 MiB,
// not 100. For this reason each setter derives only the other value.
int64_t CTargetDialog::MbOf(int64_t seconds) const {
    return int64_t(uint64_t(std::max<int64_t>(seconds, 0)) * m_setup.recordRateBps / kBitsPerMiB);
}

void CTargetDialog::SetSizeMB(int64_t mb) {
    if (m_unlimited) return;
    m_sizeMB = std::max<int64_t>(mb, 0);
    m_seconds = SecondsOf(m_sizeMB);
}

void CTargetDialog::SetTime(int64_t hours, int64_t minutes, int64_t seconds) {
    if (m_unlimited) return;
    // The sum is clamped, not the parts, so 90 minutes counts as an hour and a half.
    m_seconds = std::max<int64_t>(hours * 3600 + minutes * 60 + seconds, 0);
    m_sizeMB = MbOf(m_seconds);
}

void CTargetDialog::SetPercent(int percent) {
    m_percent = std::clamp(percent, 0, 100);
    if (m_unlimited) SetUnlimited(true);  // the largest size depends on the pre-trigger part
}

std::string CTargetDialog::PercentText() const {
    return Format("%d%%", m_percent);
}

// A capture with a pre-trigger on disk needs 3 x size - pre-trigger; the largest size that fits is
// free / (3 - percent / 100), in whole MiB.
int64_t CTargetDialog::LargestSize() const {
    const uint64_t freeMB = m_free / kMiB;
    if (m_percent == 0 || m_ram) return int64_t(freeMB);
    // The division ignores that the pre-trigger part is itself cut to whole MiB. With 7.5 MiB free
    // and 50 percent it gives 3, which needs 9 - 1 = 8 MiB; the loop steps down to 2, which needs
    // 5.
    int64_t size = int64_t(m_free * 100 / (kMiB * uint64_t(300 - m_percent)));
    while (size > 0 && uint64_t(3 * size - size * m_percent / 100) * kMiB > m_free) --size;
    return size;
}

// Switching off brings back the size the dialog opened with, not one typed since.
void CTargetDialog::SetUnlimited(bool on) {
    m_unlimited = on;
    m_sizeMB = on ? LargestSize() : m_openedMB;
    m_seconds = SecondsOf(m_sizeMB);
}

void CTargetDialog::ChooseMedium(bool ram) {
    m_ram = ram;
    if (m_setup.setMedium) m_setup.setMedium(ram);
    m_free = m_setup.freeSpace ? m_setup.freeSpace(ram) : 0;
    if (m_unlimited) SetUnlimited(true);
}

std::string CTargetDialog::FreeText() const {
    return "(" + SizeText(m_free) + " Free)";
}

// The pre-trigger formula applies to disk only: 100 MiB at 20 percent needs 300 - 20 = 280 MiB
// free.
const char* CTargetDialog::Check() const {
    if (m_sizeMB <= 0) return kRecordSizeZero;
    const uint64_t size = uint64_t(m_sizeMB) * kMiB;
    if (!m_ram && m_percent != 0) {
        const uint64_t pre = uint64_t(PreTriggerMB()) * kMiB;
        if (3 * size - pre > m_free) return kNoSpaceWithPreTrigger;
    } else if (size > m_free) {
        return kNoSpaceForSize;
    }
    return nullptr;
}

void CTargetDialog::Cancel() {
    if (m_ram != m_openedRam && m_setup.setMedium) m_setup.setMedium(m_openedRam);
}

int CTargetDialog::Apply(CInstrument& instrument) {
    if (instrument.IsRecording()) {
        // The medium may already have been switched by ChooseMedium, so it is put back before the
        // refusal is shown.
        Cancel();
        instrument.Ui().ShowMessage(MessageKind::Error, kNotInRecordingChange);
        return kCaptureIsRunning;
    }
    // A negative result ends the sequence here; settings stored by earlier steps stay stored.
    if (int rc = instrument.SetRecordSizeMB(int(std::min<int64_t>(m_sizeMB, INT32_MAX))); rc < 0) return rc;
    instrument.SetTriggerPercent(m_percent);
    if (instrument.Settings().m_ramSource != m_ram) {
        if (int rc = instrument.SetRamSource(m_ram); rc < 0) return rc;
    }
    if (m_setup.ignoreDvalidOffered && instrument.Settings().m_ignoreDvalid != m_ignoreDvalid) {
        if (int rc = instrument.SetIgnoreDvalid(m_ignoreDvalid); rc < 0) return rc;
    }
    instrument.SetTargetBySize(m_bySize);
    instrument.SetUnlimited(m_unlimited);
    instrument.SetRecordSeconds(int(std::min<int64_t>(m_seconds, INT32_MAX)));
    return 0;
}

}  // namespace orbitrax::dialogs
