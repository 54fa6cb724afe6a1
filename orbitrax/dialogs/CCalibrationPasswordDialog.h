#pragma once
// "ISDB-T Calibration Password": the calibration opens only after the password setting is typed. The
// setting is kept as the password's salted hash, never as its text.

#include <string>

#include "orbitrax/app/UserInterface.h"

namespace orbitrax::dialogs {

class CCalibrationPasswordDialog {
public:
    explicit CCalibrationPasswordDialog(std::string storedHash) : m_storedHash(std::move(storedHash)) {}

    void Type(std::string text) { m_typed = std::move(text); }
    const std::string& Typed() const { return m_typed; }
    // The typed text, byte for byte, against the stored hash; false (after "Password is not correct.")
    // keeps the dialog open.
    bool Accept(UserInterface& ui) const;

private:
    std::string m_storedHash;
    std::string m_typed;
};

}  // namespace orbitrax::dialogs
