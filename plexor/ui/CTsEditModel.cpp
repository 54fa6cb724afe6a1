/*
 * Holds the values of the TS editor apart from the TS itself. They come from an existing TS
 * through the constructor or from a probed file through TakeFile, are changed by the setters,
 * checked by Accept and written back by Apply. Layer modes are kept as list indices, with -1 for
 * no mode, and turned into codes when used. Apply does no checking, so Accept should have passed
 * before it.
 */
#include "plexor/ui/CTsEditModel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "plexor/core/PlexorMessages.h"
#include "plexor/ui/PlexorUiTexts.h"

namespace plexor::ui {

namespace {

constexpr int kModeListSize = kTc8psk;  // codes 1 to 7
constexpr uint32_t kLqDefaultSlots = 4;
constexpr uint32_t kMaxDelay = 65535;
constexpr double kRateTolerance = 1e-6;

std::string Format(const char* fmt, auto... args) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

}  // namespace

int CTsEditModel::IndexOf(int32_t code) { return code >= kBpsk && code <= kTc8psk ? code - 1 : -1; }
int32_t CTsEditModel::CodeOf(int index) { return index >= 0 && index < kModeListSize ? index + 1 : kModeUnused; }
const char* CTsEditModel::ListText(int index) { return ModeListText(CodeOf(index)); }
// No mode counts as a group of 1, so the divisions by the group below never meet a zero from index
// -1.
uint32_t CTsEditModel::Group(int index) { return index < 0 ? 1 : PatternOf(CodeOf(index)).Group(); }

CTsEditModel::CTsEditModel(const CTsElement& ts, Setup setup)
    : m_setup(setup), m_new(ts.m_path.empty()), m_dummy(ts.IsDummy()), m_path(ts.m_path) {
    m_rate = RateFraction{ts.m_rateNum, ts.m_rateDen};
    m_hqIndex = IndexOf(ts.m_layer[0].m_mode);
    m_lqIndex = IndexOf(ts.m_layer[1].m_mode);
    m_hqSlots = ts.m_layer[0].m_slots;
    m_lqSlots = m_lqIndex >= 0 ? ts.m_layer[1].m_slots : 0;
    m_tsId = ts.m_tsId;
    m_delay = ts.m_initialDelay;
    // The file's facts are rebuilt from the TS because Apply writes m_facts back; editing a TS
    // without choosing another file thus keeps them.
    m_facts.fileSize = ts.m_fileSize;
    m_facts.packetSize = ts.m_packetSize;
    m_facts.startOffset = ts.m_startOffset;
    m_facts.lqPids = ts.m_lqPids;
    m_facts.pcrRefs = ts.m_pcrRefs;
    m_facts.switchOn = ts.m_switchOn;
    m_facts.upLink = ts.m_upLink;
    m_facts.tsId = ts.m_tsId;
}

bool CTsEditModel::LayersFixed() const {
    return m_setup.readOnly || m_dummy || m_setup.docMode == kModeDemux || m_setup.docMode == kModeMuxSTmcc;
}

bool CTsEditModel::DelayEnabled() const { return !LayersFixed(); }

void CTsEditModel::TakeFile(const std::string& path, const TsFileFacts& facts) {
    m_path = path;
    m_facts = facts;
    m_tsId = facts.tsId;
    m_rate = facts.rate;
    // Here the layers come from the probed file, not from defaults; LayersFixed keeps them fixed
    // in this mode.
    if (m_setup.docMode == kModeMuxSTmcc) {
        m_hqIndex = IndexOf(facts.layers[0].m_mode);
        m_hqSlots = facts.layers[0].m_slots;
        m_lqIndex = IndexOf(facts.layers[1].m_mode);
        m_lqSlots = m_lqIndex >= 0 ? facts.layers[1].m_slots : 0;
        return;
    }
    m_hqIndex = IndexOf(kTc8psk);
    m_hqSlots = m_setup.slotLimit;
    m_lqIndex = -1;
    m_lqSlots = 0;
    // The second layer is proposed only if at least one slot is left for the first: a limit of 20
    // gives 16 and 4, while a limit of 4 gives all 4 to the first.
    if (facts.hasLqPids() && m_setup.slotLimit > kLqDefaultSlots) {
        m_lqIndex = IndexOf(kBpsk);
        m_lqSlots = kLqDefaultSlots;
        m_hqSlots = m_setup.slotLimit - kLqDefaultSlots;
    }
}

bool CTsEditModel::SetRateText(const std::string& mbps) {
    char* end = nullptr;
    const double v = std::strtod(mbps.c_str(), &end);
    // No number could be read at the start of the text; the old rate stays, as it does when
    // RateFromDecimal refuses the value.
    if (end == mbps.c_str()) return false;
    RateFraction r;
    if (!RateFromDecimal(v, r)) return false;
    m_rate = r;
    return true;
}

bool CTsEditModel::SetFraction(uint32_t num, uint32_t den, IPlexorUi& ui) {
    if (den == 0) {
        ui.ShowMessage(BoxKind::Error, kDivideByZero);
        return false;
    }
    // The fraction is stored in lowest terms: 6/4 becomes 3/2 and 0/5 becomes 0/1.
    const uint32_t g = std::gcd(num, den);
    m_rate = g ? RateFraction{num / g, den / g} : RateFraction{num, den};
    return true;
}

// Caps first and then rounds down to whole groups: with a limit of 20 and a group of 3, typing 11
// gives 9 and typing 50 gives 18.
uint32_t CTsEditModel::RoundSlots(long typed, int index) const {
    const uint32_t group = Group(index);
    const long capped = std::clamp<long>(typed, 0, long(m_setup.slotLimit));
    return uint32_t(capped) / group * group;
}

void CTsEditModel::ChooseHqMode(int index) {
    m_hqIndex = index;
    // The first layer takes all the room the second leaves, in whole groups. The test keeps the
    // unsigned subtraction from wrapping when the second layer alone exceeds the limit.
    const uint32_t room = m_setup.slotLimit > m_lqSlots ? m_setup.slotLimit - m_lqSlots : 0;
    m_hqSlots = room / Group(index) * Group(index);
}

void CTsEditModel::ChooseLqMode(int index) {
    m_lqIndex = index;
    if (index < 0) m_lqSlots = 0;
    else if (CodeOf(index) != kTc8psk) m_lqSlots = Group(index);
}

void CTsEditModel::SetHqSlots(long typed) { m_hqSlots = RoundSlots(typed, m_hqIndex); }
void CTsEditModel::SetLqSlots(long typed) { m_lqSlots = m_lqIndex < 0 ? 0 : RoundSlots(typed, m_lqIndex); }
void CTsEditModel::SetDelay(long delay) { m_delay = uint32_t(std::clamp<long>(delay, 0, kMaxDelay)); }

std::string CTsEditModel::RateText() const {
    // The fraction is a multiple of 27 Mbps, so 1/2 shows as 13.500000; a zero denominator shows
    // as 0.
    return Format("%.6f", m_rate.den ? 27.0 * m_rate.num / m_rate.den : 0.0);
}

std::string CTsEditModel::TsIdText() const { return Format("%04X", unsigned(m_tsId)); }

std::string CTsEditModel::EffectiveText() const {
    if (m_setup.docMode == kModeMuxSTmcc) return Format(kSTmccRate, ContractSlots() * kSlotMbps);
    const uint32_t effective = EditorEffectiveSlots(CodeOf(m_hqIndex), m_hqSlots) +
                               (LqEnabled() ? EditorEffectiveSlots(CodeOf(m_lqIndex), m_lqSlots) : 0);
    return Format(kEffectiveSlots, int(effective), effective * kSlotMbps);
}

// Stops at the first failed check, so one message is shown at a time.
bool CTsEditModel::Accept(IPlexorUi& ui) const {
    if (m_path.empty()) {
        ui.ShowMessage(BoxKind::Error, msg::kSelectATsFile);
        return false;
    }
    if (m_hqSlots == 0 || (LqEnabled() && m_lqSlots == 0)) {
        ui.ShowMessage(BoxKind::Error, kSlotsInvalid);
        return false;
    }
    if (ContractSlots() > m_setup.slotLimit) {
        ui.ShowMessage(BoxKind::Error, Format(kContractOverLimit, int(m_setup.slotLimit)));
        return false;
    }
    if (LqEnabled() && m_lqIndex == m_hqIndex) {
        ui.ShowMessage(BoxKind::Error, kLqSameAsHq);
        return false;
    }
    // The rate is compared only where the layers are the user's choice and a rate is known, as a
    // zero denominator cannot be divided by.
    if (m_setup.docMode != kModeDemux && m_setup.docMode != kModeMuxSTmcc && m_rate.den != 0) {
        const uint32_t effective = EditorEffectiveSlots(CodeOf(m_hqIndex), m_hqSlots) +
                                   (LqEnabled() ? EditorEffectiveSlots(CodeOf(m_lqIndex), m_lqSlots) : 0);
        // The tolerance lets a rate equal to the capacity pass despite rounding in the
        // floating-point arithmetic.
        if (27.0 * m_rate.num / m_rate.den - effective * kSlotMbps > kRateTolerance) {
            ui.ShowMessage(BoxKind::Error, kRateOverEffective);
            return false;
        }
    }
    return true;
}

void CTsEditModel::Apply(CTsElement& ts) const {
    ts.m_kind = m_setup.docMode;
    ts.m_path = m_path;
    ts.m_rateNum = m_rate.num;
    ts.m_rateDen = m_rate.den;
    ts.m_layer[0] = CTsLayer{CodeOf(m_hqIndex), m_hqSlots};
    ts.m_layer[1] = LqEnabled() ? CTsLayer{CodeOf(m_lqIndex), m_lqSlots} : CTsLayer{kModeUnused, 0};
    ts.m_initialDelay = m_delay;
    ts.m_tsId = m_tsId;
    ts.m_lqPids = m_facts.lqPids;
    ts.m_contractSlots = static_cast<uint16_t>(ContractSlots());
    ts.m_pcrRefs = m_facts.pcrRefs;
    // Each PCR reference takes the new contract slots, so m_contractSlots must be set before this
    // loop.
    for (auto& ref : ts.m_pcrRefs) ref.m_slots = ts.m_contractSlots;
    ts.m_fileSize = m_facts.fileSize;
    ts.m_startOffset = m_facts.startOffset;
    ts.m_packetSize = m_facts.packetSize;
    ts.m_switchOn = m_facts.switchOn;
    ts.m_upLink = m_facts.upLink;
    // Comes last, once the rate, slots and file size are all in place.
    ts.UpdateDuration();
}

}  // namespace plexor::ui
