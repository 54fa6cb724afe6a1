#pragma once
// The instrument's answers to the AV/C commands another node writes to its FCP command register: a unit
// with one tape recorder/player subunit (AV/C Digital Interface Command Set, AV/C Tape Recorder/Player
// Subunit). In probe mode it only listens, so every command is answered NOT IMPLEMENTED. "Echo" is the
// command frame with the response code in place of the command type; STABLE answers keep the command's
// subunit and opcode bytes. Commands that have no answer get none.

#include <cstdint>
#include <optional>
#include <vector>

namespace orbitrax {

struct AvcUnitState {
    bool probeMode = false;
    int connection = 0;  // 0 none, 1 talking, 2 listening
    uint8_t power = 0x70;
    uint32_t vendorId = 0;
    int cycleSeconds = 0;  // the seconds field of the cycle timer
};

struct AvcAnswer {
    std::vector<std::vector<uint8_t>> frames;  // written in order to the requester's FCP response register
    std::optional<uint8_t> power;              // POWER CONTROL: the new power state
};

AvcAnswer AnswerAvcCommand(const std::vector<uint8_t>& frame, const AvcUnitState& state);

}  // namespace orbitrax
