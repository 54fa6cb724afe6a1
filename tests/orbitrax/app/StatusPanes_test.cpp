// The status bar's texts by mode, file type, clock source and RAM mode.

#include "orbitrax/app/StatusPanes.h"

#include <gtest/gtest.h>

#include <functional>

#include "InstrumentFixture.h"

namespace {

using orbitrax::ClockSource;

// Sets up an instrument for each case, asks StatusPanesOf for the pane texts and mode icon, and
// compares both with a table. Each case gets a fresh InstrumentFixture, so nothing set by one
// reaches the next. The RAM test instead plugs in an engine that reports a fixed buffer size, then
// switches the instrument to its RAM source.
class RamEngine : public RecordingEngine {
public:
    using RecordingEngine::RecordingEngine;
    uint8_t* RamBufferData(uint64_t& size) override {
        size = uint64_t(3) << 29;  // 1.5 GiB
        // The object's own address only makes the pointer non-null; no 1.5 GiB of memory lies
        // behind it.
        return reinterpret_cast<uint8_t*>(this);
    }
};

TEST(StatusPanes, TextsFollowTheModeTheFileAndTheSettings) {
    struct Case {
        const char* name;
        std::function<void(CInstrument&)> setup;
        // Compared by position: standard, packet size, clock, rate, then three panes that stay
        // blank in every case here. An empty string means the pane must be blank.
        std::array<const char*, 7> text;
        ModeIcon mode;
    };
    const Case cases[] = {
        {"a TS in Play mode",
         [](CInstrument&) {},
         {"ARIB", "188", "INTERNAL", "27.000000Mbps", "", "", ""},
         ModeIcon::PlayDisk},
        {"an external reference, 204 bytes",
         [](CInstrument& i) {
             // The rate is set as a fraction of 27 Mbps: 1/2 gives 13.500000Mbps.
             i.SetClockSource(ClockSource::ExtRef10MHz), i.SetPacketSize(204), i.SetRate(1, 2);
         },
         {"ARIB", "204", "EXT REF", "13.500000Mbps", "", "", ""},
         ModeIcon::PlayDisk},
        {"a parallel clock",
         [](CInstrument& i) { i.SetClockSource(ClockSource::ExtParallel); },
         {"ARIB", "188", "EXT P CLK", "27.000000Mbps", "", "", ""},
         ModeIcon::PlayDisk},
        {"a Non TS file",
         [](CInstrument& i) {
             // Packet size 0 blanks the size pane, while the clock and rate are still shown.
             i.SetPlayStreamType(ts::StreamType::NonTs), i.SetPacketSize(0),
                 i.SetClockSource(ClockSource::ExtSerial);
         },
         {"NON TS", "", "EXT S CLK", "27.000000Mbps", "", "", ""},
         ModeIcon::PlayDisk},
        {"a PartialTS file has no rate",
         [](CInstrument& i) { i.SetPlayStreamType(ts::StreamType::PartialTs), i.SetPacketSize(192); },
         {"PartialTS", "192", "INTERNAL", "", "", "", ""},
         ModeIcon::PlayDisk},
        {"Record mode shows the record standard and the input's packet size",
         [](CInstrument& i) {
             // With false, the second argument is the packet size displayed; the last case passes
             // true, which blanks even the standard.
             i.SetRecordMode(true), i.SetRecordStreamType(ts::StreamType::MTmcc),
                 i.SetRecordInputShown(false, 204);
         },
         {"M-TMCC", "204", "", "", "", "", ""},
         ModeIcon::RecordDisk},
        {"Record mode before the input is known: no packet size",
         [](CInstrument& i) { i.SetRecordMode(true), i.SetRecordStreamType(ts::StreamType::Dvb); },
         {"DVB", "", "", "", "", "", ""},
         ModeIcon::RecordDisk},
        {"Record mode without a signal: the input's panes are blank",
         [](CInstrument& i) { i.SetRecordMode(true), i.SetRecordInputShown(true, 0); },
         {"", "", "", "", "", "", ""},
         ModeIcon::RecordDisk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentFixture f;
        c.setup(f.inst);
        const StatusPaneTexts p = StatusPanesOf(f.inst);
        // The index is printed on failure, so the message names the pane as well as the case.
        for (size_t i = 0; i < p.text.size(); ++i) EXPECT_EQ(p.text[i], c.text[i]) << i;
        EXPECT_EQ(p.mode, c.mode);
    }
}

TEST(StatusPanes, RamModeShowsTheBufferSize) {
    InstrumentFixture f;
    RamEngine ram(f.inst);
    f.inst.SetEngine(&ram);
    // A refused switch stops the test here, since the checks below hold only in RAM mode.
    ASSERT_EQ(f.inst.SetRamSource(true), 0);
    const StatusPaneTexts p = StatusPanesOf(f.inst);
    EXPECT_EQ(p.text[int(StatusPaneIndex::RamBuffer)], "1.50 GB");
    EXPECT_EQ(p.mode, ModeIcon::PlayRam);
}

}  // namespace
