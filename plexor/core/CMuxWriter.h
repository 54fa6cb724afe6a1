#pragma once
// Writes the output stream of a document: an M-TMCC stream (modes 1 and 4) with all 48 slots of every
// frame and the TMCC information in the frame bytes, or an S-TMCC stream (mode 3) of one TS with the
// TMCC basic information in every packet. Prepare() runs on the window's thread, talks to the user and
// takes the run's own copy of the model; the run (CPlexorRun) reads only that copy, so the window may
// draw and even edit the document meanwhile.

#include <cstdint>
#include <string>
#include <vector>

#include "plexor/core/CPlexorRun.h"
#include "plexor/core/TmccInfo.h"

namespace plexor {

class CMuxWriter : public CPlexorRun {
public:
    CMuxWriter(CBsFileInfo& doc, IPlexorUi& ui) : CPlexorRun(doc, ui) {}
    ~CMuxWriter() override { Join(); }

    // The checks, the dummy filling, the output file (asked through the seam, starting from the
    // document's path), the free-space check and the TMCC information. 0 when a run may start.
    int Prepare(uint16_t dummyTsId = kDefaultDummyTsId);

private:
    int Body() override;
    void Release() override;
    int PrepareMTmcc(uint16_t dummyTsId);
    int PrepareSTmcc();
    int AskOutput();
    int TakeSnapshot();
    int RunMTmcc();
    int RunSTmcc();

    // The run's copy of the time line, its mode and output path.
    CTmccList m_model;
    int32_t m_mode = kModeMux;
    std::string m_path;
    std::vector<TmccInfo> m_info;  // one per configuration, in list order
};

}  // namespace plexor
