/*
 * Opens an X display connection, checks it for XTest and sends each panel key as a fake key event.
 * The object owns the connection until its destructor closes it. Inject goes from panel key to
 * keysym to the display's own key code, so it follows that display's keyboard mapping.
 */
#include "dashlet/CXTestKeyInjector.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/Trace.h"

namespace dashlet {

namespace {

struct KeySymEntry {
    PanelKey key;
    KeySym sym;
};
// A new PanelKey needs a row here, as Inject finds its keysym only through this table.
constexpr KeySymEntry kKeySyms[] = {
    {PanelKey::F11, XK_F11},      {PanelKey::F10, XK_F10},     {PanelKey::F9, XK_F9},
    {PanelKey::Alt, XK_Alt_L},    {PanelKey::Esc, XK_Escape},  {PanelKey::Tab, XK_Tab},
    {PanelKey::Enter, XK_Return}, {PanelKey::Right, XK_Right}, {PanelKey::Left, XK_Left},
    {PanelKey::Up, XK_Up},        {PanelKey::Down, XK_Down},   {PanelKey::Space, XK_space},
};

}  // namespace

CXTestKeyInjector::~CXTestKeyInjector() {
    XCloseDisplay(m_display);
}

std::unique_ptr<CXTestKeyInjector> CXTestKeyInjector::Open(const char* display, std::string& reason) {
    Display* d = XOpenDisplay(display);
    if (!d) {
        reason = "no X display";
        return nullptr;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
        // No object owns the connection yet, so it is closed by hand.
        XCloseDisplay(d);
        reason = "the X display has no XTest extension";
        return nullptr;
    }
    return std::unique_ptr<CXTestKeyInjector>(new CXTestKeyInjector(d));
}

void CXTestKeyInjector::Inject(const KeyEvent& event) {
    KeySym sym = NoSymbol;
    for (const KeySymEntry& e : kKeySyms) {
        if (e.key == event.key) sym = e.sym;
    }
    const KeyCode code = XKeysymToKeycode(m_display, sym);
    if (code == 0) {
        platform::Trace("key %s has no key code on this display", PanelKeyName(event.key));
        return;
    }
    // The last argument is a delay in milliseconds; CurrentTime is 0, so there is none.
    XTestFakeKeyEvent(m_display, code, event.press ? True : False, CurrentTime);
    // Xlib buffers requests: without the flush the key could sit there until a later call.
    XFlush(m_display);
    platform::Trace("key %s %s injected", PanelKeyName(event.key), event.press ? "press" : "release");
}

}  // namespace dashlet
