/*
 * Moves the program's settings between memory and the registry, one named value at a time. Read
 * replaces every field, using a default for each value that is absent, and Write stores them
 * again, skipping two texts while they are empty. The layout numbers share a single text, which
 * Format builds and Parse takes apart, so the order of the six numbers must stay the same in both.
 */
#include "orbitrax/app/CRegistrySettings.h"

#include <cstdio>

#include "platform/Registry.h"

// Scanning stops at the first mismatch. "1, 0, -2, 300" sets the first four numbers and leaves the
// size and date widths as they were.
void CPrivateSetting::Parse(const std::string& text) {
    // sscanf on purpose: a partial or odd value is read exactly as far as it matches, as it always was.
    std::sscanf(text.c_str(), "%d, %d, %d, %d, %d, %d", &m_toolbarVisible, &m_statusBarVisible,
                &m_fileListStyle, &m_nameWidth, &m_sizeWidth, &m_dateWidth);
    // Only an exact 0 is replaced, so a stored name width of 0 becomes 260 while a negative width
    // is kept.
    if (m_nameWidth == 0) m_nameWidth = kDefaultNameWidth;
    if (m_sizeWidth == 0) m_sizeWidth = kDefaultSizeWidth;
    if (m_dateWidth == 0) m_dateWidth = kDefaultDateWidth;
}

std::string CPrivateSetting::Format() const {
    // Six ints of at most 11 characters each, with their separators, need 77 characters, so the
    // text fits without being cut.
    char text[160];
    std::snprintf(text, sizeof text, "%d, %d, %d, %d, %d, %d,", m_toolbarVisible, m_statusBarVisible,
                  m_fileListStyle, m_nameWidth, m_sizeWidth, m_dateWidth);
    return text;
}

void CRegistrySettings::Read(const platform::Registry& registry) {
    m_socketPort = registry.GetProfileInt(kRegistrySection, "SocketPort", 49152);
    m_txTerm = registry.GetProfileInt(kRegistrySection, "TxTerm", 2);
    m_rxTerm = registry.GetProfileInt(kRegistrySection, "RxTerm", 0);
    // Reset before parsing, so that numbers missing from the text fall back to the defaults and
    // not to values from an earlier Read.
    m_private = CPrivateSetting{};
    const std::string text = registry.GetProfileString(kRegistrySection, "PrivateSetting", "");
    if (!text.empty()) m_private.Parse(text);
    m_modulatorFolder = registry.GetProfileString(kRegistrySection, "ModulatorConfig", "");
    // The mask keeps the low 24 bits, so a stored 0x1256454C is read as 0x56454C.
    m_ieee1394VendorId =
        registry.GetProfileInt(kRegistrySection, "Ieee1394VendorId", kDefaultVendorId) & 0xFFFFFF;
    m_calibrationPasswordHash = registry.GetProfileString(kRegistrySection, "CalibrationPasswordHash", "");
}

int CRegistrySettings::Write(platform::Registry& registry) const {
    int first = 0;
    // Remembers the first nonzero result and ignores later ones, so one failed value neither stops
    // the rest nor is hidden by a later success.
    auto keep = [&first](int rc) {
        if (first == 0) first = rc;
    };
    keep(registry.WriteProfileInt(kRegistrySection, "SocketPort", m_socketPort));
    keep(registry.WriteProfileInt(kRegistrySection, "TxTerm", m_txTerm));
    keep(registry.WriteProfileInt(kRegistrySection, "RxTerm", m_rxTerm));
    keep(registry.WriteProfileString(kRegistrySection, "PrivateSetting", m_private.Format()));
    // An empty folder is not written, and a value already in the registry stays as it is.
    if (!m_modulatorFolder.empty())
        keep(registry.WriteProfileString(kRegistrySection, "ModulatorConfig", m_modulatorFolder));
    keep(registry.WriteProfileInt(kRegistrySection, "Ieee1394VendorId", m_ieee1394VendorId));
    if (!m_calibrationPasswordHash.empty())
        keep(registry.WriteProfileString(kRegistrySection, "CalibrationPasswordHash", m_calibrationPasswordHash));
    return first;
}
