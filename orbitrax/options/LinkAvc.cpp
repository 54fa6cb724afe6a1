#include "orbitrax/options/LinkAvc.h"

#include "orbitrax/options/Ieee1394Protocol.h"

namespace orbitrax {

using namespace ieee1394::avc;

namespace {

uint8_t Bcd(int v) {
    return static_cast<uint8_t>(((v / 10) % 10) << 4 | (v % 10));
}

std::vector<uint8_t> Echo(const std::vector<uint8_t>& frame, uint8_t response) {
    std::vector<uint8_t> f = frame;
    f[0] = response;
    return f;
}

bool IsStatus(uint8_t t) {
    return t == kStatus;
}
bool IsStatusOrNotify(uint8_t t) {
    return t == kStatus || t == kNotify;
}

}  // namespace

AvcAnswer AnswerAvcCommand(const std::vector<uint8_t>& frame, const AvcUnitState& state) {
    AvcAnswer a;
    if (frame.size() < 3) return a;
    const uint8_t type = frame[0], subunit = frame[1], opcode = frame[2];
    auto stable = [&](std::initializer_list<uint8_t> operands) {
        std::vector<uint8_t> f = {kStable, subunit, opcode};
        f.insert(f.end(), operands);
        a.frames.push_back(f);
    };
    if (state.probeMode) {
        a.frames.push_back(Echo(frame, kNotImplemented));
        return a;
    }
    const uint32_t v = state.vendorId;
    switch (opcode) {
        case kOpUnitInfo:
            if (IsStatus(type))
                a.frames.push_back({kStable, kUnit, kOpUnitInfo, 0x07, kTape, static_cast<uint8_t>(v >> 16),
                                    static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
            break;
        case kOpSubunitInfo:
            if (IsStatus(type))
                a.frames.push_back({kStable, kUnit, kOpSubunitInfo, 0x07, kTape, 0x28, 0xFF, 0xFF});
            break;
        case kOpConnect:
            if (type == kControl || IsStatusOrNotify(type)) a.frames.push_back(Echo(frame, kNotImplemented));
            break;
        case kOpPower:
            if (type == kControl && frame.size() >= 4) {
                a.power = frame[3];
                a.frames.push_back(Echo(frame, kAccepted));
                a.frames.push_back(Echo(frame, kChanged));
            } else if (IsStatusOrNotify(type)) {
                stable({state.power});
            }
            break;
        case kOpTransportState:
            if (IsStatusOrNotify(type)) {
                if (state.connection == 1)
                    stable({kOpPlay, 0x75});
                else if (state.connection == 2)
                    stable({kOpRecord, 0x75});
                else
                    stable({kOpWind, 0x60});
            }
            break;
        case kOpRelativeTimeCounter:
            if (IsStatus(type)) {
                if (state.connection != 0)
                    stable({0x71, 0x7F, Bcd(state.cycleSeconds), 0x00, 0x00});
                else
                    stable({0x71, 0x7F, 0x00, 0x00, 0x00});
            }
            break;
        case kOpOutputSignalMode:
            if (IsStatus(type)) stable({0x01});
            break;
        case kOpRecordingFormat:
            if (IsStatus(type))
                stable({0x0F, 0xFE, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00});
            else if (type == kSpecificInquiry || type == kNotify || type == kGeneralInquiry)
                a.frames.push_back(Echo(frame, kNotImplemented));
            break;
        case kOpPlaybackFormat:
            if (IsStatus(type))
                a.frames.push_back({kStable, kTape, kOpPlaybackFormat, 0x08, 0, 0, 0, 0, 0, 0, 0, 0});
            else if (type == kNotify)
                a.frames.push_back(Echo(frame, kNotImplemented));
            break;
        case kOpMediumInfo:
            if (IsStatus(type)) a.frames.push_back({kStable, kTape, kOpMediumInfo, 0x22, 0x50});
            break;
        case kOpRecord:
        case kOpPlay:
        case kOpWind:
            if (type == kControl) a.frames.push_back(Echo(frame, kNotImplemented));
            break;
        case 0x00:
        case 0x08:
        case 0x0F:
            a.frames.push_back(Echo(frame, kNotImplemented));
            break;
        default:
            break;
    }
    return a;
}

}  // namespace orbitrax
