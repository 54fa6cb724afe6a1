#pragma once
// The stream description: the analysis shown as a tree, independent of any widget. The tree view
// and the command line both show this model.

#include <cstdint>
#include <string>
#include <vector>

#include "orbitrax/analysis/CStreamAnalysis.h"
#include "orbitrax/analysis/NumericFormat.h"

namespace orbitrax::analysis {


// "%lu", "0x%lX" or "0%lo".
std::string FormatNumber(unsigned long value, NumericFormat numeric);

struct DescriptionItem {
    // The item record the view keeps: kind (entry type), id (PID; for PCR items the PCR PID),
    // value (table id; for PCR items the program's PMT PID), order (entry index).
    uint16_t kind = 0;
    uint16_t id = 0;
    uint16_t value = 0;
    uint16_t order = 0;
    int icon = 0;
    int entryIndex = -1;  // -1 for items that are not table entries
    std::string label;
    std::vector<DescriptionItem> children;
    bool operator==(const DescriptionItem&) const = default;
};

struct StreamDescription {
    std::string rootText;
    int rootIcon = 36;
    std::vector<DescriptionItem> items;  // children of the root, sorted
    bool operator==(const StreamDescription&) const = default;
};

struct DescribeOptions {
    NumericFormat numeric = NumericFormat::Hex;
    bool recordMode = false;
};

// The tables a description's items come from: an analysis's own, or a copy of the live input's.
struct TableView {
    TableView(const CTableAnalysis& t)  // NOLINT: any analysis is a view of its tables
        : entries(t.Entries()), programs(t.Programs()), transportStreamId(t.TransportStreamId()) {}
    TableView(const std::vector<StreamEntry>& e, const std::vector<ProgramRecord>& p, int tsId)
        : entries(e), programs(p), transportStreamId(tsId) {}
    const std::vector<StreamEntry>& entries;
    const std::vector<ProgramRecord>& programs;
    int transportStreamId = -1;
};

// Builds the description of an analysed file (its tables must not have been freed yet).
StreamDescription DescribeStream(const CStreamAnalysis& analysis, const std::string& path, int64_t fileSize,
                                 const DescribeOptions& options);

// The description of the live input in Record mode: the kind found (the record standard or the ISDB
// form), the input's tables, and for M-TMCC and S-TMCC the TMCC information last decoded from it.
StreamDescription DescribeInput(ts::StreamType type, const TableView& tables, const TmccSummary& tmcc,
                                NumericFormat numeric);

// The label and icon of one table entry.
std::string EntryLabel(const StreamEntry& e, const TableView& tables, NumericFormat numeric);
int EntryIcon(const StreamEntry& e, bool pcrPlain);

// Children by kind, then id, then order (unsigned, ascending), at every level.
void SortItems(std::vector<DescriptionItem>& items);

// Indented text: the root line, then each item two spaces deeper than its parent.
std::string RenderDescription(const StreamDescription& d);

}  // namespace orbitrax::analysis
