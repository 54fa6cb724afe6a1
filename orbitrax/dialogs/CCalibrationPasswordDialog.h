#pragma once
// "ISDB-T Calibration Password": the calibration opens only after the password setting is typed.

#include <string>

#include "orbitrax/app/UserInterface.h"

namespace orbitrax::dialogs {

// The password setting's value until one is stored.
constexpr char kDefaultCalibrationPassword[] = "vqm825hsd";

class CCalibrationPasswordDialog {
public:
    explicit CCalibrationPasswordDialog(std::string expected) : m_expected(std::move(expected)) {}

    void Type(std::string text) { m_typed = std::move(text); }
    const std::string& Typed() const { return m_typed; }
    // Byte for byte; false (after "Password is not correct.") keeps the dialog open.
    bool Accept(UserInterface& ui) const;

private:
    std::string m_expected;
    std::string m_typed;
};

}  // namespace orbitrax::dialogs
