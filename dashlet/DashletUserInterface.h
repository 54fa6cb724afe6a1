#pragma once
// The seam between Dashlet's logic and whatever shows it: the tray face shows message boxes, the face
// without a screen writes them as log lines, tests record them.

#include <string_view>

namespace dashlet {

enum class BoxKind { Information, Warning, Error };

class DashletUserInterface {
public:
    virtual ~DashletUserInterface() = default;

    // A message box with an OK button. Called from the frame's thread and from the reader thread (a
    // communication error); a box asked for from another thread must not wait for the user.
    virtual void ShowMessage(BoxKind kind, std::string_view caption, std::string_view text) = 0;
    // The About box with the program's version.
    virtual void ShowAbout() = 0;
};

// Without a screen: each box becomes a log line "<caption>: <text>".
class CDashletLog;
class CLogUserInterface : public DashletUserInterface {
public:
    explicit CLogUserInterface(CDashletLog& log) : m_log(log) {}
    void ShowMessage(BoxKind kind, std::string_view caption, std::string_view text) override;
    void ShowAbout() override;

private:
    CDashletLog& m_log;
};

}  // namespace dashlet
