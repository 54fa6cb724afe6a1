#pragma once
// The frame's modal dialogs, as the frame asks for them. The file dialogs hand back a path that the frame
// opens or saves. Every other dialog of the menus is opened by its command (DialogCommandCaption names
// them): the face's dialogs read the instrument, and on OK apply what changed through its setters, with
// the refusals shown while the dialog stays open; Cancel changes nothing.
//
// Every call of this base cancels or does nothing: a face without dialogs (headless, or a window built
// without them) leaves the instrument as it was. The Qt face hands the frame an implementation of its own.

#include <cstdint>
#include <string>

enum class DialogResult { Ok, Cancelled };

// "&Open..." (the instrument's own file selector), "&Load Preset...", "&Save Preset...", "&Save...".
struct FileChoice {
    std::string folder;  // in: where the selector starts; out: the folder it was left in
    std::string path;    // in: the proposed name (save dialogs); out: the chosen file
};

class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // ---- Files ----
    virtual DialogResult SelectDataFile(FileChoice& choice) { return Cancel(choice); }
    virtual DialogResult OpenPresetFile(FileChoice& choice) { return Cancel(choice); }
    virtual DialogResult SavePresetFile(FileChoice& choice) { return Cancel(choice); }
    // Record menu "&Save...": "Ts File (*.trp;*.ts)", default extension "trp".
    virtual DialogResult SaveRecordFile(FileChoice& choice) { return Cancel(choice); }

    // ---- The instrument's dialogs ----
    // The dialog that the menu command `command` opens, run to its end (its OK has applied what it
    // changed). Only commands that DialogCommandCaption names come here.
    virtual void OpenDialog(uintptr_t command) { (void)command; }

private:
    static DialogResult Cancel(FileChoice&) { return DialogResult::Cancelled; }
};

// The dialogs of a face that has none: every one cancels.
UserDialogs& NoDialogs();
