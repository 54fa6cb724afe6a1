/*
 * Keeps the modulator's settings and carries them to the card when a run is set up. ApplyForPlay
 * and ApplyForRecord write the control bits for their direction; StopPlaying and EndRecording halt
 * the card and clear the run flags. SetChannel works across both: in Record mode it ends and
 * repeats the record set-up at once, in Play mode it leaves the tuning to the next ApplyForPlay.
 * Without a card the set-up calls succeed and do nothing, while opening and calibration are
 * refused.
 */
#include "orbitrax/app/CHwcIsdbTModulator.h"

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/app/InstrumentResult.h"
#include "orbitrax/engine/WindowMessages.h"
#include "orbitrax/options/ModulatorCard.h"

namespace {
// Bit numbers for SetControlBit. The two record bits go together: ApplyForRecord sets both,
// ApplyForPlay and EndRecording clear both.
constexpr int kCtlRecordA = 6, kCtlRecordB = 5, kCtlAsiPacket = 4;

struct CalText {
    int result;
    const char* text;
};
constexpr CalText kCalTexts[] = {
    {CHwcIsdbTModulator::kInvalidChannel, "Channel Number, out of range"},
    {CHwcIsdbTModulator::kBadICoarse, "DAC I coarse gain, out of range"},
    {CHwcIsdbTModulator::kBadIFine, "DAC I fine gain, out of range"},
    {CHwcIsdbTModulator::kBadIOffset, "DAC I offset, out of range"},
    {CHwcIsdbTModulator::kBadQCoarse, "DAC Q coarse gain, out of range"},
    {CHwcIsdbTModulator::kBadQFine, "DAC Q fine gain, out of range"},
    {CHwcIsdbTModulator::kBadQOffset, "DAC Q offset, out of range"},
};

// Gives the field that CheckCalRecord names its own result code, which CalibrationErrorText can
// turn into a text. None becomes kInstrumentOk, which SetCalibration reads as a pass.
int CalFieldResult(orbitrax::CalField f) {
    switch (f) {
        case orbitrax::CalField::ICoarse:
            return CHwcIsdbTModulator::kBadICoarse;
        case orbitrax::CalField::IFine:
            return CHwcIsdbTModulator::kBadIFine;
        case orbitrax::CalField::IOffset:
            return CHwcIsdbTModulator::kBadIOffset;
        case orbitrax::CalField::QCoarse:
            return CHwcIsdbTModulator::kBadQCoarse;
        case orbitrax::CalField::QFine:
            return CHwcIsdbTModulator::kBadQFine;
        case orbitrax::CalField::QOffset:
            return CHwcIsdbTModulator::kBadQOffset;
        case orbitrax::CalField::None:
            break;
    }
    return kInstrumentOk;
}
}  // namespace

const char* CHwcIsdbTModulator::CalibrationErrorText(int result) {
    for (const CalText& t : kCalTexts)
        if (t.result == result) return t.text;
    return nullptr;
}

int CHwcIsdbTModulator::SetChannel(int channel) {
    // Both ends are valid channels: 13 and 62 pass, 12 and 63 are refused before anything is
    // stopped or stored.
    if (channel < kFirstChannel || channel > kLastChannel) return kInstrumentRefused;
    CInstrument& inst = *m_instrument;
    const int old = m_s.m_channel;
    if (inst.IsRecordMode()) {
        m_s.m_channel = channel;
        if (m_card && inst.OptionBoard() == orbitrax::OptionBoard::IsdbtModulator) {
            // The card is halted and its record bits are cleared before it is retuned;
            // ApplyForRecord then sets them again.
            EndRecording();
            if (m_card->SetChannel(channel) != 0 || ApplyForRecord() != 0) {
                // On failure the stored channel and the card's both go back, and nothing is
                // posted, so the window keeps showing the old channel.
                m_s.m_channel = old;
                m_card->SetChannel(old);
                return kInstrumentRefused;
            }
        }
    } else {
        // The playback is stopped before the setting changes, even when the new channel equals the
        // old one.
        inst.StopPlayForChange();
        m_s.m_channel = channel;
    }
    // Show, not Forward: CHardwareEvents answers Forward by calling SetChannel, which would post
    // again without end.
    inst.PostToMainWindow(
        orbitrax::ModulatorChannelMessage{orbitrax::ModulatorChannel::Show, static_cast<intptr_t>(channel)}
            .ToMessage());
    return kInstrumentOk;
}

int CHwcIsdbTModulator::SetAsiFormat(AsiFormat format) {
    // The card takes the format at its next play set-up; not while it modulates.
    if (!IsValid(format) || m_running) return kInstrumentRefused;
    m_s.m_asiFormat = format;
    return kInstrumentOk;
}

int CHwcIsdbTModulator::Initialise() {
    if (!m_card || m_card->Open() != 0) return kInstrumentRefused;
    return kInstrumentOk;
}

int CHwcIsdbTModulator::ApplyForPlay() {
    // A missing card is no error, so a playback can run without this option.
    if (!m_card) return kInstrumentOk;
    // These bits are written before the board and stream are checked, so the ASI format and the
    // end of the record state reach the card even when the modulator is not started.
    m_card->SetControlBit(kCtlAsiPacket, m_s.m_asiFormat != AsiFormat::Byte ? 1 : 0);
    m_card->SetControlBit(kCtlRecordB, 0);
    m_card->SetControlBit(kCtlRecordA, 0);
    const CInstrument& inst = *m_instrument;
    if (inst.OptionBoard() != orbitrax::OptionBoard::IsdbtModulator ||
        inst.PlayStreamType() != ts::StreamType::IsdbT)
        return kInstrumentOk;
    // The channel and the file's parameters must be on the card before Start.
    if (m_card->SetChannel(m_s.m_channel) != 0) return kInvalidChannel;
    m_card->CopyParameters(m_fileInfo);
    const int rc = m_card->Start();
    // Tested ahead of the general failure, which would otherwise report an unlocked PLL as
    // kCannotStart.
    if (rc == orbitrax::ModulatorCard::kUnlocked) return kUnlockedDigitalPll;
    if (rc != 0) return kCannotStart;
    // Set only after a successful start; from here SetAsiFormat refuses until StopPlaying or
    // EndRecording clears it.
    m_running = true;
    m_playApplied = true;
    return kInstrumentOk;
}

int CHwcIsdbTModulator::ApplyForRecord() {
    const CInstrument& inst = *m_instrument;
    if (!m_card || inst.OptionBoard() != orbitrax::OptionBoard::IsdbtModulator) return kInstrumentOk;
    // Record clocks 1, 2 and 5 come with the ASI input.
    const auto clock = static_cast<int>(inst.Settings().m_clockSource);
    // Clock 5 passes 1 to the card, clock 3 passes 0.
    m_card->SetRecordClock(clock == 1 || clock == 2 || clock == 5 ? 1 : 0);
    // If the first bit fails the second is not written, and m_recordApplied is left as it was.
    if (m_card->SetControlBit(kCtlRecordA, 1) != 0 || m_card->SetControlBit(kCtlRecordB, 1) != 0)
        return kInstrumentRefused;
    m_recordApplied = true;
    return kInstrumentOk;
}

// The flags are cleared with or without a card, so a stop may be repeated.
void CHwcIsdbTModulator::StopPlaying() {
    if (m_card) m_card->Stop();
    m_running = false;
    m_playApplied = false;
}

void CHwcIsdbTModulator::EndRecording() {
    if (m_card) {
        m_card->Stop();
        m_card->SetControlBit(kCtlRecordA, 0);
        m_card->SetControlBit(kCtlRecordB, 0);
    }
    m_running = false;
    m_recordApplied = false;
}

int CHwcIsdbTModulator::CalibrationMode(bool on) {
    if (!m_card) return kInstrumentRefused;
    on ? m_card->CalibrationModeOn() : m_card->CalibrationModeOff();
    // Changed only with a card attached; without one InCalibration keeps its value.
    m_calibration = on;
    return kInstrumentOk;
}

int CHwcIsdbTModulator::CalibrationSignal(bool on) {
    if (!m_card) return kInstrumentRefused;
    m_card->CalibrationSignal(on);
    return kInstrumentOk;
}

// A missing card and a bad stored table give the same refusal, so the caller cannot tell them
// apart by the result.
int CHwcIsdbTModulator::LoadCalibration() {
    if (!m_card) return kInstrumentRefused;
    return m_card->LoadCalibration() == 0 ? kInstrumentOk : kInstrumentRefused;
}

int CHwcIsdbTModulator::StoreCalibration() {
    if (!m_card) return kInstrumentRefused;
    return m_card->StoreCalibration() == 0 ? kInstrumentOk : kInstrumentRefused;
}

// The channel is checked first, then the values, then the card, so a bad entry gets its own code
// even with no card. Channel 63 gives kInvalidChannel, whatever the record holds.
int CHwcIsdbTModulator::SetCalibration(int channel, const orbitrax::CalRecord& record) {
    if (channel < kFirstChannel || channel > kLastChannel) return kInvalidChannel;
    if (const int bad = CalFieldResult(orbitrax::CheckCalRecord(record)); bad != kInstrumentOk) return bad;
    if (!m_card) return kInstrumentRefused;
    return m_card->SetCalibration(channel, record) == 0 ? kInstrumentOk : kInstrumentRefused;
}

// The record is not touched when the channel is out of range or no card is attached.
int CHwcIsdbTModulator::GetCalibration(int channel, orbitrax::CalRecord& record) const {
    if (channel < kFirstChannel || channel > kLastChannel) return kInvalidChannel;
    if (!m_card) return kInstrumentRefused;
    return m_card->GetCalibration(channel, record) == 0 ? kInstrumentOk : kInstrumentRefused;
}
