#pragma once
// The program's values in the per-user registry, company "Velmora", section "Settings": the remote
// socket's port and terminators, and "PrivateSetting", the window and file-selector layout packed as
// six numbers in one text.

#include <string>

namespace platform {
class Registry;
}

constexpr char kRegistryCompany[] = "Velmora";
constexpr char kRegistryProgram[] = "Orbitrax";
constexpr char kRegistrySection[] = "Settings";

// The layout kept in "PrivateSetting".
struct CPrivateSetting {
    static constexpr int kDefaultNameWidth = 260;
    static constexpr int kDefaultSizeWidth = 210;
    static constexpr int kDefaultDateWidth = 155;

    int m_toolbarVisible = 1;
    int m_statusBarVisible = 1;
    int m_fileListStyle = 1;  // 1 name, 2 size, 3 date; negative: reversed
    int m_nameWidth = kDefaultNameWidth;
    int m_sizeWidth = kDefaultSizeWidth;
    int m_dateWidth = kDefaultDateWidth;

    // Reads "%d, %d, %d, %d, %d, %d" over the current values: numbers that are not there keep theirs,
    // and a width of 0 afterwards takes its default.
    void Parse(const std::string& text);
    // "%d, %d, %d, %d, %d, %d," (the trailing comma is part of the stored form).
    std::string Format() const;
};

struct CRegistrySettings {
    int m_socketPort = 49152;
    int m_txTerm = 2;
    int m_rxTerm = 0;
    CPrivateSetting m_private;

    void Read(const platform::Registry& registry);
    // 0, or the first failure of the registry (every value is still tried).
    int Write(platform::Registry& registry) const;
};
