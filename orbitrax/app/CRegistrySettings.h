#pragma once
// The program's values in the per-user registry, company "Velmora", section "Settings": the remote
// socket's port and terminators, "PrivateSetting", the window and file-selector layout packed as six
// numbers in one text, and the option cards' settings: "ModulatorConfig", the folder of the ISDB-T
// modulator's FPGA files (kept only once one is given), "Ieee1394VendorId", the 24-bit vendor id the
// IEEE 1394 card presents on its bus, and "CalibrationPasswordHash", the calibration password as its salted
// hash (PasswordHash.h; kept only once one is given, the delivered password until then).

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
    static constexpr int kDefaultVendorId = 0x56454C;

    int m_socketPort = 49152;
    int m_txTerm = 2;
    int m_rxTerm = 0;
    CPrivateSetting m_private;
    std::string m_modulatorFolder;  // empty: ./kvr_config
    int m_ieee1394VendorId = kDefaultVendorId;
    std::string m_calibrationPasswordHash;  // empty: the delivered password

    void Read(const platform::Registry& registry);
    // 0, or the first failure of the registry (every value is still tried).
    int Write(platform::Registry& registry) const;
};
