#pragma once

#include <string>
#include <string_view>

// The seam between the core and whoever faces the user: the Qt window, the headless log, or a test
// script. Every call comes on the main thread; worker threads reach the user only through messages.

enum class MessageKind { Information, Warning, Error };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };
enum class BeepKind { Ok, Error };

// Status-bar panes that WM_STATUS_UPDATE names by number.
enum StatusPane : int {
    kPaneStreamType = 0,
    kPanePacketSize = 1,
    kPaneClockSource = 2,
    kPaneRate = 3,
    kPaneRamBuffer = 4,  // the RAM buffer's size, refreshed when RAM mode is switched on
};

// Front-panel lamps: the wParam and lParam of the lamp message.
enum class Lamp : int { Play = 0, Record = 1 };
enum class LampState : int { Dark = 0, Lit = 1, Blinking = 2 };

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // A message box with an OK button. An Error box comes with the error beep; the face plays it.
    virtual void ShowMessage(MessageKind kind, std::string_view text) = 0;
    // A question box. A face without a user (headless) answers defaultAnswer.
    virtual Answer Ask(MessageKind kind, std::string_view text, Buttons buttons, Answer defaultAnswer) = 0;
    // A beep without a box (a refused key, a refused setting).
    virtual void Beep(BeepKind kind) = 0;
    // WM_STATUS_UPDATE: the pane must show the instrument's current value again.
    virtual void RefreshStatusPane(int pane) = 0;
    virtual void SetLamp(Lamp lamp, LampState state) = 0;
    virtual void SetWaitCursor(bool on) = 0;
};

// "text : "path"": how every message about a file reads.
std::string FileMessage(std::string_view text, std::string_view path);

// A face that shows nothing and answers every question with its default.
class SilentUserInterface : public UserInterface {
public:
    void ShowMessage(MessageKind, std::string_view) override {}
    Answer Ask(MessageKind, std::string_view, Buttons, Answer defaultAnswer) override {
        return defaultAnswer;
    }
    void Beep(BeepKind) override {}
    void RefreshStatusPane(int) override {}
    void SetLamp(Lamp, LampState) override {}
    void SetWaitCursor(bool) override {}
};
