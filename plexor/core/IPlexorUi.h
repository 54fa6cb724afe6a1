#pragma once
// The seam between the multiplexer core and whoever faces the user: the Qt window, a command line,
// or a test script. Runs call it from their worker thread; a window face marshals to its own thread.

#include <string>

namespace plexor {

enum class BoxKind { Information, Warning, Error };

// The save dialog of a run: default extension and filter in the framework's "text|pattern|" form.
struct SaveDialogSpec {
    const char* defaultExt;
    const char* filter;
};

inline constexpr SaveDialogSpec kTsSaveDialog{"trp", "TS File (*.trp;*.ts)|*.trp;*.ts|All Files (*.*)|*.*|"};

// WM_USER + 3 to the view: wParam 1 progress (lParam = super-frame just written), wParam 0 end
// (lParam 1 success, 0 failure or cancel).
inline constexpr int kRunMessage = 0x0403;
inline constexpr int kRunProgress = 1;
inline constexpr int kRunDone = 0;

class IPlexorUi {
public:
    virtual ~IPlexorUi() = default;
    // An Error box comes with the error beep; the face plays it.
    virtual void ShowMessage(BoxKind kind, const std::string& text) = 0;
    // OK / Cancel question; true for OK.
    virtual bool AskOkCancel(const std::string& text) = 0;
    // The output file; false when the user cancels.
    virtual bool AskSavePath(const SaveDialogSpec& spec, std::string& path) = 0;
    // The run's progress and completion message (kRunMessage).
    virtual void PostRunMessage(int wParam, long lParam) = 0;
};

}  // namespace plexor
