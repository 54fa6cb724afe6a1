#pragma once
// The main frame's behaviour, free of any toolkit: it handles the main window's messages (menu
// commands, engine events, status updates, the auto-play count-down) and leaves showing to a face.
// Work that belongs to the application or to later parts of the frame is reached through hooks.

#include <cstdint>
#include <functional>

#include "orbitrax/app/CFrameFace.h"
#include "orbitrax/app/UserInterface.h"
#include "platform/MessageQueue.h"

class CInstrument;
class CFrontPanelLink;


constexpr char kNotInRecording[] = "This item is not available in recording.";

class CFrameController {
public:
    struct Hooks {
        std::function<void()> closing;                  // the window closes: save the document
        std::function<void(bool reboot)> shutdownSystem;  // "Shutdown" or "Reboot" was chosen
        std::function<intptr_t(const platform::Message&)> command;  // menu commands of later parts
        std::function<void(orbitrax::EngineEventMessage)> engineEvent;  // WM_ENGINE_ERROR
    };

    // Timer id of the auto-play count-down.
    static constexpr uintptr_t kAutoPlayTimer = 1;

    CFrameController(CInstrument& instrument, UserInterface& ui, CFrameFace& face, platform::MessageQueue& window,
                     CFrontPanelLink* panel);

    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // Installs Handle() as the main window's handler.
    void Attach();
    intptr_t Handle(const platform::Message& message);

    // Both go to the face and, when there is one, to the front panel.
    void SetLamp(orbitrax::Lamp lamp, orbitrax::LampState state);

    // The "Auto Play" count-down: seconds to wait, then one more, then the Play command is posted.
    // False (after "SetTimer is error.") when the timer cannot be made; auto play is dropped then.
    bool StartAutoPlay(int seconds);
    void CancelAutoPlay();
    bool AutoPlayPending() const { return m_autoPlayLeft >= 0; }

    // The main window closes: bars' visibility noted, the document saved, the loop ended.
    void Close();
    bool ToolbarVisibleAtClose() const { return m_toolbarAtClose; }
    bool StatusBarVisibleAtClose() const { return m_statusBarAtClose; }

private:
    intptr_t OnCommand(const platform::Message& message);
    void OnExit();
    void OnShutdown();
    void OnAutoPlayTick();

    CInstrument& m_instrument;
    UserInterface& m_ui;
    CFrameFace& m_face;
    platform::MessageQueue& m_window;
    CFrontPanelLink* m_panel;
    Hooks m_hooks;
    int m_autoPlayLeft = -1;  // seconds still to count; 0: the extra second; -1: none
    bool m_closed = false;
    bool m_toolbarAtClose = true;
    bool m_statusBarAtClose = true;
};
