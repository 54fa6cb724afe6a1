// The IEEE 1394 option's command set: its ASI output's format, the connection mode, connecting to one
// node (point-to-point) or between two (probe), the node catalogue, the bus reset and the record input.
// Node numbers are 1-based positions in the catalogue without the instrument's own node (0).
#include <cstdio>

#include "orbitrax/KestrelSrc/dtonodes.h"
#include "orbitrax/KestrelSrc/iab.h"
#include "orbitrax/Remote/commands/OptionCommandSets.h"
#include "orbitrax/Remote/commands/OptionValues.h"
#include "orbitrax/Remote/commands/RemoteHost.h"
#include "orbitrax/app/CInstrument.h"
#include "orbitrax/options/LinkCard.h"

namespace orbitrax {

using namespace kestrel;

namespace {

CInstrument& Inst(CommandProcessor& cp) {
    return HostOf(cp).instrument;
}
CIeee1394Port& Port(CommandProcessor& cp) {
    return Inst(cp).Ieee1394();
}
bool IsPartialTs(const CInstrument& inst) {
    return inst.PlayStreamType() == ts::StreamType::PartialTs;
}
bool RecordingInRecordMode(const CInstrument& inst) {
    return inst.SystemMode() == SystemMode::Record && inst.IsRecording();
}

constexpr int kByte = static_cast<int>(AsiFormat::Byte), kPacket = static_cast<int>(AsiFormat::Packet);

// A P_TS file leaves the ASI output in packets.
REMOTE_SET(asiFormatSet) {
    int v = 0;
    if (!p.getEnum(0, v, e)) return;
    if (v == kByte && IsPartialTs(Inst(cp))) {
        e.set(-200, "Invalid argument");
        return;
    }
    RefusedWith(Port(cp).SetAsiFormat(static_cast<AsiFormat>(v)), e);
}
REMOTE_QUERY(asiFormatQuery) {
    r.replyEnum(AsiFormatTokens(),
                IsPartialTs(Inst(cp)) ? kPacket : static_cast<int>(Port(cp).Stored().m_asiFormat));
}

REMOTE_SET(modeSet) {
    int v = 0;
    if (!p.getEnum(0, v, e)) return;
    CInstrument& inst = Inst(cp);
    if (RecordingInRecordMode(inst)) {
        e.set(-200, "Invalid command");
        return;
    }
    const auto mode = static_cast<Ieee1394Mode>(v);
    if (mode == Ieee1394Mode::Probe && inst.SystemMode() == SystemMode::Play) {
        e.set(-200, "Invalid argument");
        return;
    }
    RefusedWith(Port(cp).SetMode(mode), e);
}
REMOTE_QUERY(modeQuery) {
    // A tuner connection is a point-to-point one.
    r.replyEnum(Ieee1394ModeTokens(), Port(cp).Stored().m_mode == Ieee1394Mode::Probe ? 1 : 2);
}

// Whether the bus has another node than the instrument.
bool NodesOnBus(const CIeee1394Port& port) {
    int rc = 0;
    return !port.Catalog(rc).empty() && rc == 0;
}

// The card's codes for node numbers it does not take: a bad source or node, destination, both the same.
bool RejectedNumber(int rc) {
    return rc == kNo1394NodeSelected || rc == Ieee1394CardError(LinkCard::kBadNode) ||
           rc == Ieee1394CardError(LinkCard::kBadDestination) || rc == Ieee1394CardError(LinkCard::kSameNode);
}

REMOTE_SET(connectSet) {
    int32_t first = 0, second = -1;
    if (!p.getInt(0, first, e)) return;
    CIeee1394Port& port = Port(cp);
    const bool probe = port.Stored().m_mode == Ieee1394Mode::Probe;
    if (probe && p.size() < 2) {
        e.set(-109, "Missing parameter");
        return;
    }
    if (!probe && p.size() > 1) {
        e.set(-108, "Too many parameters");
        return;
    }
    if (probe && !p.getInt(1, second, e)) return;
    if (first == -1 || (probe && second == -1)) return;
    if (!NodesOnBus(port)) {
        e.set(-200, "Unknown node");
        return;
    }
    port.SelectNodes(first - 1, probe ? second - 1 : port.DestNode());
    const int rc = port.Connect();
    if (rc == 0) return;
    if (RejectedNumber(rc))
        e.set(-200, "Invalid argument");
    else if (probe && rc == Ieee1394CardError(LinkCard::kConnectFailed))
        e.set(-200, "Data stream not detected");
    else
        e.set(-200, "Cannot connect");
}
REMOTE_QUERY(connectQuery) {
    const CIeee1394Port& port = Port(cp);
    const bool on = port.Connected();
    r.replyInt(on ? port.SourceNode() + 1 : -1);
    if (port.Stored().m_mode == Ieee1394Mode::Probe) r.replyInt(on ? port.DestNode() + 1 : -1);
}

REMOTE_SET(disconnectCommand) {
    RefusedWith(Port(cp).Disconnect(), e, "Disconnect error");
}

REMOTE_QUERY(statusQuery) {
    r.replyBool(Port(cp).Connected());
}

REMOTE_SET(toTunerSet) {
    bool on = false;
    if (p.getBool(0, on, e)) RefusedWith(Port(cp).SetToTuner(on), e);
}
REMOTE_QUERY(toTunerQuery) {
    r.replyBool(Port(cp).Stored().m_toTuner);
}

std::string NodeLine(int n, const NodeCatalogEntry& node) {
    char text[96];
    std::snprintf(text, sizeof text, "%d,%d,%d,%s,%s", n, static_cast<int>(node.guidHigh),
                  static_cast<int>(node.guidLow), node.vendor.c_str(), node.model.c_str());
    return text;
}

REMOTE_QUERY(catalogQuery) {
    int rc = 0;
    const std::vector<NodeCatalogEntry> nodes = Port(cp).Catalog(rc);
    if (rc != 0) {
        e.set(-200, "Can not get node informations");
        return;
    }
    if (nodes.empty()) r.replyString("");  // the instrument alone on its bus
    for (std::size_t i = 0; i < nodes.size(); ++i) r.replyString(NodeLine(static_cast<int>(i + 1), nodes[i]));
}

REMOTE_QUERY(nodeIdQuery) {
    NodeCatalogEntry own;
    if (Port(cp).OwnNode(own) != 0) {
        e.set(-200, "Can not get node informations");
        return;
    }
    r.replyString(NodeLine(0, own));
}

REMOTE_SET(resetCommand) {
    RefusedWith(Port(cp).BusReset(), e, "Can not reset");
}

REMOTE_SET(inputSet) {
    int v = 0;
    if (!p.getEnum(0, v, e)) return;
    if (RecordingInRecordMode(Inst(cp))) {
        e.set(-200, "Invalid command");
        return;
    }
    RefusedWith(Port(cp).SetInputAsi(v == 1), e);
}
REMOTE_QUERY(inputQuery) {
    r.replyEnum(Ieee1394InputTokens(), Port(cp).Stored().m_inputAsi ? 1 : 0);
}

REMOTE_SET(partialSet) {
    bool on = false;
    if (!p.getBool(0, on, e)) return;
    if (RecordingInRecordMode(Inst(cp))) {
        e.set(-200, "Invalid command");
        return;
    }
    RefusedWith(Port(cp).SetPartialTs(on), e);
}
REMOTE_QUERY(partialQuery) {
    r.replyBool(Port(cp).Stored().m_partialTs);
}

const ParamPattern kAsiFormat{"d", {enumFactory(AsiFormatTokens())}};
const ParamPattern kMode{"d", {enumFactory(Ieee1394ModeTokens())}};
const ParamPattern kNodes{"Q2dOd", {numberFactory(), numberFactory()}};
const ParamPattern kBool{"d", {boolFactory()}};
const ParamPattern kInput{"d", {enumFactory(Ieee1394InputTokens())}};

const ActionBlock kAsiFormatB{0x5002A, &kAsiFormat, nullptr, OnMain<asiFormatSet>,
                              OnMainQuery<asiFormatQuery>};
const ActionBlock kModeB{0x3002A, &kMode, nullptr, OnMain<modeSet>, OnMainQuery<modeQuery>};
const ActionBlock kConnect{0x3002A, &kNodes, nullptr, OnMain<connectSet>, OnMainQuery<connectQuery>};
const ActionBlock kDisconnect{0x50008, nullptr, nullptr, OnMain<disconnectCommand>, nullptr};
const ActionBlock kStatus{0x50020, nullptr, nullptr, nullptr, OnMainQuery<statusQuery>};
const ActionBlock kToTuner{0x5002A, &kBool, nullptr, OnMain<toTunerSet>, OnMainQuery<toTunerQuery>};
const ActionBlock kCatalog{0x50020, nullptr, nullptr, nullptr, OnMainQuery<catalogQuery>};
const ActionBlock kNodeId{0x50020, nullptr, nullptr, nullptr, OnMainQuery<nodeIdQuery>};
const ActionBlock kReset{0x50008, nullptr, nullptr, OnMain<resetCommand>, nullptr};
const ActionBlock kInputB{0x5002A, &kInput, nullptr, OnMain<inputSet>, OnMainQuery<inputQuery>};
const ActionBlock kPartial{0x5002A, &kBool, nullptr, OnMain<partialSet>, OnMainQuery<partialQuery>};

const CommandRow kIeee1394[] = {
    {":PLAY:ASI:FORMat", &kAsiFormatB},
    {":I1394I:MODE", &kModeB},
    {":I1394I:CONNect", &kConnect},
    {":I1394I:DISConnect", &kDisconnect},
    {":I1394I:STATus", &kStatus},
    {":I1394I:TOTUner", &kToTuner},
    {":I1394I:NODE:CATalog", &kCatalog},
    {":I1394I:NODE:ID", &kNodeId},
    {":I1394I:RESet", &kReset},
    {":RECord:I1394I:INPUtport", &kInputB},
    {":RECord:I1394I:PARTialts", &kPartial},
};

}  // namespace

std::span<const CommandRow> Ieee1394CommandRows() {
    return kIeee1394;
}

}  // namespace orbitrax
