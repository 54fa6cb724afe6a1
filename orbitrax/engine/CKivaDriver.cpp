#include "orbitrax/engine/CKivaDriver.h"

namespace orbitrax {

std::string DriverStatusText(uint32_t status) {
    static const struct {
        uint32_t status;
        const char* text;
    } kTexts[] = {
        {kDrvSuccess, "Success"},
        {kDrvInvalidDriverHandle, "Invalid WinDriver handle"},
        {kDrvError, "Error"},
        {kDrvInvalidHandle, "Invalid handle"},
        {kDrvInsufficientResources, "Insufficient resources"},
        {kDrvResourceOverlap, "Resource overlap"},
        {kDrvNotFound, "Device not found"},
        {kDrvWrongVersion, "Wrong WinDriver version"},
        {kDrvInterruptRefused, "Interrupt not enabled"},
    };
    for (const auto& t : kTexts)
        if (t.status == status)
            return t.text;
    return "Unrecognized error code";
}

}  // namespace orbitrax
