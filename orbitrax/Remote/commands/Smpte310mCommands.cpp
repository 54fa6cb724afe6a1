// The SMPTE 310M option's command set: its ASI output's format and the port (ASI or SMPTE 310M) of
// play and record, which share one setting.
#include "orbitrax/KestrelSrc/dtonodes.h"
#include "orbitrax/KestrelSrc/iab.h"
#include "orbitrax/Remote/commands/OptionCommandSets.h"
#include "orbitrax/Remote/commands/OptionValues.h"
#include "orbitrax/Remote/commands/RemoteHost.h"
#include "orbitrax/app/CInstrument.h"

namespace orbitrax {

using namespace kestrel;

namespace {

CInstrument& Inst(CommandProcessor& cp) {
    return HostOf(cp).instrument;
}

// Refused while busy or by the option: -200 without a message of its own.
REMOTE_SET(asiFormatSet) {
    int v = 0;
    if (p.getEnum(0, v, e) && Inst(cp).Smpte310m().SetAsiFormat(static_cast<AsiFormat>(v)) < 0)
        e.set(-200, nullptr);
}
REMOTE_QUERY(asiFormatQuery) {
    r.replyEnum(AsiFormatTokens(), static_cast<int>(Inst(cp).Smpte310m().Stored().m_asiFormat));
}

// The 310M port takes no external parallel or serial clock: in Play mode that is refused, in Record
// mode the clock goes back to internal first.
REMOTE_SET(portSet) {
    int v = 0;
    if (!p.getEnum(0, v, e)) return;
    CInstrument& inst = Inst(cp);
    const ClockSource clock = inst.Settings().m_clockSource;
    if (v == 1 && IsExternalClock(clock)) {
        if (inst.SystemMode() == SystemMode::Play) {
            e.set(-200, "Invalid clock source");
            return;
        }
        if (RefusedWith(inst.SetClockSource(ClockSource::Internal), e, "Hardware error")) return;
    }
    RefusedWith(inst.Smpte310m().SetPort310m(v == 1), e, "Hardware error");
}
REMOTE_QUERY(portQuery) {
    r.replyEnum(S310mPortTokens(), Inst(cp).Smpte310m().Port310m() ? 1 : 0);
}

const ParamPattern kAsiFormat{"d", {enumFactory(AsiFormatTokens())}};
const ParamPattern kPort{"d", {enumFactory(S310mPortTokens())}};

const ActionBlock kAsiFormatB{0x5002A, &kAsiFormat, nullptr, OnMain<asiFormatSet>,
                              OnMainQuery<asiFormatQuery>};
const ActionBlock kPortB{0x5002A, &kPort, nullptr, OnMain<portSet>, OnMainQuery<portQuery>};

const CommandRow kSmpte310m[] = {
    {":PLAY:ASI:FORMat", &kAsiFormatB},
    {":PLAY:S310M:PORT", &kPortB},
    {":RECord:S310M:PORT", &kPortB},
};

}  // namespace

std::span<const CommandRow> Smpte310mCommandRows() {
    return kSmpte310m;
}

}  // namespace orbitrax
