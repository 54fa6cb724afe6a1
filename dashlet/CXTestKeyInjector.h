#pragma once
// Panel keys as real key events of an X display, through the XTest extension: the window that has the
// keyboard focus receives them as if typed. The display connection is used by one thread at a time.

#include <memory>
#include <string>

#include "dashlet/KeyInjector.h"

struct _XDisplay;

namespace dashlet {

class CXTestKeyInjector : public KeyInjector {
public:
    ~CXTestKeyInjector() override;

    // The display named by DISPLAY (or `display`); null with the reason when it cannot be opened or has
    // no XTest.
    static std::unique_ptr<CXTestKeyInjector> Open(const char* display, std::string& reason);

    void Inject(const KeyEvent& event) override;

private:
    explicit CXTestKeyInjector(_XDisplay* display) : m_display(display) {}
    _XDisplay* m_display;
};

}  // namespace dashlet
