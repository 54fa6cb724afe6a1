#pragma once
// The seam between the core and whoever faces the user: the Qt window, the headless log, or a test
// script. Every call comes on the main thread; worker threads reach the user only through messages.

#include <string>
#include <string_view>

#include "orbitrax/app/UserDialogs.h"
#include "orbitrax/engine/WindowMessages.h"

enum class MessageKind { Information, Warning, Error };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };
enum class BeepKind { Ok, Error };

// The question of "Shut&down": its dialog's buttons "Shutdown", "Reboot" and "Cancel".
constexpr char kShutdownQuestion[] = "Are you sure you want to shutdown this system ?";
enum class ShutdownChoice { Shutdown, Reboot, Cancel };

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // A message box with an OK button. An Error box comes with the error beep; the face plays it.
    virtual void ShowMessage(MessageKind kind, std::string_view text) = 0;
    // A question box. A face without a user (headless) answers defaultAnswer.
    virtual Answer Ask(MessageKind kind, std::string_view text, Buttons buttons, Answer defaultAnswer) = 0;
    // The "Shutdown" dialog (kShutdownQuestion). A face without a user answers Cancel.
    virtual ShutdownChoice AskShutdown() = 0;
    // A beep without a box (a refused key, a refused setting).
    virtual void Beep(BeepKind kind) = 0;
    // WM_STATUS_UPDATE: the pane must show the instrument's current value again.
    virtual void RefreshStatusPane(orbitrax::StatusPane pane) = 0;
    virtual void SetLamp(orbitrax::Lamp lamp, orbitrax::LampState state) = 0;
    virtual void SetWaitCursor(bool on) = 0;
    // The modal dialogs of the menus (UserDialogs.h); a face without them cancels every one.
    virtual UserDialogs& Dialogs() { return NoDialogs(); }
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
    ShutdownChoice AskShutdown() override { return ShutdownChoice::Cancel; }
    void Beep(BeepKind) override {}
    void RefreshStatusPane(orbitrax::StatusPane) override {}
    void SetLamp(orbitrax::Lamp, orbitrax::LampState) override {}
    void SetWaitCursor(bool) override {}
};
