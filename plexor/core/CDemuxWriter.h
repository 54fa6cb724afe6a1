#pragma once
// Writes the TS of one configuration period of an M-TMCC stream into files of their own: each an S-TMCC
// stream of that TS, its slot packets in order with the sync byte restored and the TMCC basic
// information in bytes 188 to 195 (bit 1 of byte 188 on the TS's first packet of every frame, bit 0 as
// well in frame 0). The TS to write are those of the configuration under the cursor whose save flag is
// set and whose path is not empty.
//
// The input is read a few super-frames at a time and each output collects its packets before it writes,
// so the run costs little more than copying the stream.

#include <cstdint>
#include <string>
#include <vector>

#include "plexor/core/CPlexorRun.h"
#include "plexor/core/TmccInfo.h"

namespace plexor {

class CDemuxWriter : public CPlexorRun {
public:
    CDemuxWriter(CBsFileInfo& doc, IPlexorUi& ui) : CPlexorRun(doc, ui) {}
    ~CDemuxWriter() override { Join(); }

    // Checks the configuration and the outputs, the free space, and takes the run's copy. 0 when a run
    // may start.
    int Prepare();

    // Bytes of one output packet: the input's, but at least the 204 of an S-TMCC packet.
    static uint32_t OutputPacketSize(uint32_t inputPacketSize);

private:
    struct Output {
        std::string path;  // empty: skipped
        int relative = -1;
        BasicInfo info{};
    };
    struct SlotRun {
        int firstSlot = 0;
        int slots = 0;
        int output = -1;  // -1: skipped over
        bool firstOfTs = false;
    };

    int Body() override;
    void Release() override;

    std::string m_input;
    uint32_t m_packetSize = 204;
    uint64_t m_startByte = 0;
    std::vector<Output> m_outputs;
    std::vector<SlotRun> m_runs;
};

}  // namespace plexor
