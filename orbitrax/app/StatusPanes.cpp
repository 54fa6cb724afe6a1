/*
 * Builds the status bar's texts and mode icon from the instrument's current state. StatusPanesOf
 * starts with every text empty and fills in only the panes that apply, so a pane it passes over is
 * shown blank. It keeps nothing between calls.
 */
#include "orbitrax/app/StatusPanes.h"

#include <cstdio>

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/app/SizeText.h"

using orbitrax::ClockSource;

const char* ClockSourceText(ClockSource source) {
    switch (source) {
        case ClockSource::Internal: return "INTERNAL";
        case ClockSource::ExtParallel: return "EXT P CLK";
        case ClockSource::ExtSerial: return "EXT S CLK";
        // Every source not named above reads as the external reference.
        default: return "EXT REF";
    }
}

ModeIcon ModeIconOf(const CInstrument& instrument) {
    const bool ram = instrument.Settings().m_ramSource;
    if (instrument.IsRecordMode()) return ram ? ModeIcon::RecordRam : ModeIcon::RecordDisk;
    return ram ? ModeIcon::PlayRam : ModeIcon::PlayDisk;
}

StatusPaneTexts StatusPanesOf(const CInstrument& instrument) {
    StatusPaneTexts p;
    const InstrumentSettings& s = instrument.Settings();
    const bool record = instrument.IsRecordMode();
    const ts::StreamType type = record ? instrument.RecordStreamType() : instrument.PlayStreamType();
    auto& t = p.text;
    if (record) {
        // Without a signal the input's panes are blank; the packet size is the input's, once it is known.
        if (!instrument.RecordNoSignal()) {
            t[int(StatusPaneIndex::StreamType)] = ts::StreamTypeName(type);
            if (instrument.RecordPacketSize() != 0)
                t[int(StatusPaneIndex::PacketSize)] = std::to_string(instrument.RecordPacketSize());
        }
    } else {
        t[int(StatusPaneIndex::StreamType)] = ts::StreamTypeName(type);
        // A packet size of 0 leaves the pane blank instead of showing "0".
        if (s.m_packetSize != 0) t[int(StatusPaneIndex::PacketSize)] = std::to_string(s.m_packetSize);
    }
    if (!record) {
        t[int(StatusPaneIndex::ClockSource)] = ClockSourceText(s.m_clockSource);
        // A partial transport stream gets no rate text in Play mode; other types show six
        // decimals, so 31.25 reads "31.250000Mbps".
        if (instrument.PlayStreamType() != ts::StreamType::PartialTs) {
            char rate[48];
            std::snprintf(rate, sizeof rate, "%.6fMbps", instrument.RateMbps());
            t[int(StatusPaneIndex::Rate)] = rate;
        }
    }
    if (s.m_ramSource) {
        // Starts at 0 so that the pane stays blank unless the engine reports a buffer.
        uint64_t size = 0;
        instrument.Engine().RamBufferData(size);
        if (size > 0) t[int(StatusPaneIndex::RamBuffer)] = SizeText(size);
    }
    // The mode travels as an icon value; its slot in the text array stays empty, like the
    // spacer's.
    p.mode = ModeIconOf(instrument);
    return p;
}
