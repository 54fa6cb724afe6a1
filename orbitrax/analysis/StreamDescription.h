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
};

struct StreamDescription {
    std::string rootText;
    int rootIcon = 36;
    std::vector<DescriptionItem> items;  // children of the root, sorted
};

struct DescribeOptions {
    NumericFormat numeric = NumericFormat::Hex;
    bool recordMode = false;
};

// Builds the description of an analysed file (its tables must not have been freed yet).
StreamDescription DescribeStream(const CStreamAnalysis& analysis, const std::string& path, int64_t fileSize,
                                 const DescribeOptions& options);

// The label and icon of one table entry.
std::string EntryLabel(const StreamEntry& e, const CTableAnalysis& tables, NumericFormat numeric);
int EntryIcon(const StreamEntry& e, bool pcrPlain);

// Children by kind, then id, then order (unsigned, ascending), at every level.
void SortItems(std::vector<DescriptionItem>& items);

// Indented text: the root line, then each item two spaces deeper than its parent.
std::string RenderDescription(const StreamDescription& d);

}  // namespace orbitrax::analysis
