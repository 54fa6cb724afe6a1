/*
 * Writes each box to the log as a line, so no calling thread waits for a user; the box kind is
 * dropped.
 */
#include "dashlet/DashletUserInterface.h"

#include <string>

#include "dashlet/CDashletLog.h"
#include "dashlet/DashletMessages.h"

namespace dashlet {

void CLogUserInterface::ShowMessage(BoxKind, std::string_view caption, std::string_view text) {
    m_log.Line(std::string(caption) + ": " + std::string(text));
}

void CLogUserInterface::ShowAbout() {
    m_log.Line(std::string("Dashlet Version ") + kVersion);
}

}  // namespace dashlet
