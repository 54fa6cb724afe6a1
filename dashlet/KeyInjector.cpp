/*
 * Picks the target of the key events once, at start, and supplies the logging fallback, so the
 * caller gets an injector either way.
 */
#include "dashlet/KeyInjector.h"

#include <cstdlib>
#include <string>

#include "dashlet/CDashletLog.h"
#include "dashlet/CXTestKeyInjector.h"

namespace dashlet {

void CLogKeyInjector::Inject(const KeyEvent& event) {
    m_log.Line(std::string("key ") + PanelKeyName(event.key) + (event.press ? " press" : " release") +
               " (not injected)");
}

std::unique_ptr<KeyInjector> OpenKeyInjector(CDashletLog& log) {
    // Stands when DISPLAY is unset; otherwise a failing Open replaces it with its own reason.
    std::string reason = "no X display";
    if (std::getenv("DISPLAY")) {
        if (auto xtest = CXTestKeyInjector::Open(nullptr, reason)) {
            log.Line("keys are injected into the X display");
            return xtest;
        }
    }
    log.Line("keys are logged, not injected: " + reason);
    return std::make_unique<CLogKeyInjector>(log);
}

}  // namespace dashlet
