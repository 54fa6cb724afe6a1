#pragma once
// Where the panel's keys go: into the display's keyboard input, so that the window with the focus acts
// on them, or into the log when there is no display to inject into. Used by the reader thread only.

#include <memory>

#include "dashlet/CKeyDecoder.h"

namespace dashlet {

class CDashletLog;

class KeyInjector {
public:
    virtual ~KeyInjector() = default;
    virtual void Inject(const KeyEvent& event) = 0;
};

// The X display's keyboard through XTest when DISPLAY names one that has the extension; else the log.
// Which one was taken is said in the log.
std::unique_ptr<KeyInjector> OpenKeyInjector(CDashletLog& log);

// Keys written to the log ("key F9 press (not injected)") instead of injected.
class CLogKeyInjector : public KeyInjector {
public:
    explicit CLogKeyInjector(CDashletLog& log) : m_log(log) {}
    void Inject(const KeyEvent& event) override;

private:
    CDashletLog& m_log;
};

}  // namespace dashlet
