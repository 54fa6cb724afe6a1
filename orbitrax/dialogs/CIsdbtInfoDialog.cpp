#include "orbitrax/dialogs/CIsdbtInfoDialog.h"

#include "orbitrax/dialogs/DialogFormat.h"

namespace orbitrax::dialogs {

namespace {

constexpr uint8_t kSoundBroadcast = 3;

// Time-interleaving length I by mode (1 to 3) and code (0 to 3).
constexpr int kInterleaving[3][4] = {{0, 4, 8, 16}, {0, 2, 4, 8}, {0, 1, 2, 4}};

}  // namespace

std::string CIsdbtInfoDialog::ModeText() const {
    return Config().mode == 0 ? "-" : Format("%d", Config().mode);
}

std::string CIsdbtInfoDialog::GuardText() const {
    static constexpr const char* kGuards[4] = {"1/32", "1/16", "1/8", "1/4"};
    return Config().guardInterval < 4 ? kGuards[Config().guardInterval] : "-";
}

std::string CIsdbtInfoDialog::PartialLabel() const {
    return m_info.tmccIdentifier == kSoundBroadcast ? "Digital Radio" : "Partial Reception:";
}

std::string CIsdbtInfoDialog::PartialText() const {
    const bool partial = Config().partialReception != 0;
    if (m_info.tmccIdentifier == kSoundBroadcast) return partial ? "3 Seg." : "1 Seg.";
    return partial ? "Yes" : "No";
}

std::array<std::string, 5> CIsdbtInfoDialog::Row(int layer) const {
    static constexpr const char* kLayers[3] = {"A", "B", "C"};
    static constexpr const char* kModulations[4] = {"DQPSK", "QPSK", "16QAM", "64QAM"};
    static constexpr const char* kRates[5] = {"1/2", "2/3", "3/4", "5/6", "7/8"};
    const int i = layer < 0 ? 0 : layer > 2 ? 2 : layer;
    const orbitrax::analysis::IsdbtLayer& l = Config().layers[size_t(i)];
    const uint8_t mode = Config().mode;
    std::array<std::string, 5> row;
    row[0] = Format("    %s", kLayers[i]);
    row[1] = l.modulation < 4 ? Format("   %s", kModulations[l.modulation]) : "    -";
    row[2] = l.codingRate < 5 ? Format("       %s", kRates[l.codingRate]) : " -";
    row[3] = l.segments >= 1 && l.segments <= 13 ? Format("      %2d", l.segments) : "       -";
    row[4] = mode >= 1 && mode <= 3 && l.interleaving <= 3
                 ? Format("        %2d", kInterleaving[mode - 1][l.interleaving])
                 : "         -";
    return row;
}

}  // namespace orbitrax::dialogs
