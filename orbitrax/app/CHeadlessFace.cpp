/*
 * Answers the user interface calls with text alone, so that no call waits for a person. What a
 * user would read goes through Log to the stream, and smaller signs go to the trace. Questions and
 * dialogs return at once, with the caller's default or with a cancel. The face remembers the
 * visibility of the two bars and the last input description; Log's mutex guards the stream, not
 * these members.
 */
#include "orbitrax/app/CHeadlessFace.h"

#include <string>

#include "orbitrax/app/CommandTable.h"
#include "platform/Trace.h"

namespace {

const char* KindName(MessageKind kind) {
    switch (kind) {
        case MessageKind::Information:
            return "Information";
        case MessageKind::Warning:
            return "Warning";
        case MessageKind::Error:
            return "Error";
    }
    // Reached only by a value outside the named kinds, so the log line still gets a word in front.
    return "Message";
}

const char* AnswerName(Answer a) {
    switch (a) {
        case Answer::Ok:
            return "OK";
        case Answer::Cancel:
            return "Cancel";
        case Answer::Yes:
            return "Yes";
        case Answer::No:
            return "No";
    }
    return "?";
}

}  // namespace

// Adds the prefix and the newline itself, so callers pass the bare text. The line is built before
// the lock is taken, and the mutex is not recursive: Log must not be called with it held.
void CHeadlessFace::Log(std::string_view line) {
    // One write per line: the remote transport prints its own lines on stdout from its threads, and a
    // line written in pieces could be split by one of them.
    std::string whole = "orbitrax: ";
    whole.append(line).push_back('\n');
    std::lock_guard<std::mutex> guard(m_mutex);
    m_log.write(whole.data(), static_cast<std::streamsize>(whole.size()));
    m_log.flush();
}

void CHeadlessFace::ShowMessage(MessageKind kind, std::string_view text) {
    Log(std::string(KindName(kind)) + ": " + std::string(text));
}

// The buttons are not looked at: the caller's default alone decides how an unattended run goes on,
// and the log shows it after the arrow.
Answer CHeadlessFace::Ask(MessageKind kind, std::string_view text, Buttons, Answer defaultAnswer) {
    Log(std::string(KindName(kind)) + ": " + std::string(text) + " -> " + AnswerName(defaultAnswer));
    return defaultAnswer;
}

void CHeadlessFace::Beep(BeepKind kind) {
    platform::Trace("beep (%s)", kind == BeepKind::Error ? "error" : "ok");
}

// No default is passed in here, so the answer is fixed; the logged word and the returned value
// must be changed together.
ShutdownChoice CHeadlessFace::AskShutdown() {
    Log(std::string("Warning: ") + kShutdownQuestion + " -> Cancel");
    return ShutdownChoice::Cancel;
}

void CHeadlessFace::RefreshStatusPane(orbitrax::StatusPane pane) {
    platform::Trace("status pane %d", int(pane));
}

void CHeadlessFace::SetLamp(orbitrax::Lamp lamp, orbitrax::LampState state) {
    // The state's number picks the text, so the order must follow LampState: 0 gives "dark", 2
    // "blinking", and a number outside 0 to 2 "?".
    static const char* kStates[] = {"dark", "lit", "blinking"};
    const int s = static_cast<int>(state);
    Log(std::string(lamp == orbitrax::Lamp::Play ? "play" : "record") + " lamp " +
        (s >= 0 && s < 3 ? kStates[s] : "?"));
}

void CHeadlessFace::ShowBars(bool toolbar, bool statusBar) {
    m_toolbar = toolbar;
    m_statusBar = statusBar;
}

void CHeadlessFace::ShowModeMenu(SystemMode mode) {
    platform::Trace("mode menu %d", static_cast<int>(mode));
}

void CHeadlessFace::ShowOptionBar(orbitrax::OptionBoard board) {
    Log(std::string("option board: ") + orbitrax::OptionBoardName(board));
}

void CHeadlessFace::ShowInputDescription(const orbitrax::analysis::StreamDescription& description) {
    const std::string text = orbitrax::analysis::RenderDescription(description);
    // The rendered texts are compared, so repeated calls with an unchanged input log nothing.
    if (text == m_inputShown) return;
    m_inputShown = text;
    std::size_t from = 0;
    // Each newline closes one log line: "A\nB\n" gives two, both with the "input: " prefix.
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         from = end + 1, end = text.find('\n', from))
        Log("input: " + text.substr(from, end - from));
}

// A negative count logs nothing; 0 is still logged.
void CHeadlessFace::ShowAutoPlayCountdown(int secondsLeft) {
    if (secondsLeft >= 0) Log("Auto Play in " + std::to_string(secondsLeft) + " s");
}

DialogResult CHeadlessFace::HeadlessDialogs::NotHere(const char* caption) {
    m_face.Log(std::string("\"") + caption + "\" dialog: not available headless");
    return DialogResult::Cancelled;
}

void CHeadlessFace::HeadlessDialogs::OpenDialog(uintptr_t command) {
    const char* caption = DialogCommandCaption(command);
    // NotHere appends the caption to a string, which must not be given a null pointer, so a
    // command without a caption shows as "?".
    NotHere(caption ? caption : "?");
}
