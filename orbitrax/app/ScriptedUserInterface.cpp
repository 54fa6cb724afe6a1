/*
 * Stands in for a user: each call from the core is appended to one event list in call order, and
 * questions take their answers from two queues, one for ordinary questions and one for the
 * shutdown dialog. The convenience views filter that list afresh on each call, so they reflect
 * what was recorded since the last Clear, which leaves the queued answers in place.
 */
#include "orbitrax/app/ScriptedUserInterface.h"

void ScriptedUserInterface::ShowMessage(MessageKind kind, std::string_view text) {
    m_events.push_back({EventKind::Message, kind, std::string(text)});
}

Answer ScriptedUserInterface::Ask(MessageKind kind, std::string_view text, Buttons buttons,
                                  Answer defaultAnswer) {
    Answer a = defaultAnswer;
    if (!m_answers.empty()) {
        a = m_answers.front();
        m_answers.pop_front();
    }
    // Recorded after the answer is chosen, so the event holds what the caller was really given.
    m_events.push_back({EventKind::Question, kind, std::string(text), buttons, a});
    return a;
}

void ScriptedUserInterface::Beep(BeepKind kind) {
    m_events.push_back(
        {EventKind::Beep, MessageKind::Information, {}, Buttons::Ok, Answer::Ok, static_cast<int>(kind)});
}

ShutdownChoice ScriptedUserInterface::AskShutdown() {
    ShutdownChoice c = ShutdownChoice::Cancel;
    if (!m_shutdownChoices.empty()) {
        c = m_shutdownChoices.front();
        m_shutdownChoices.pop_front();
    }
    // The answer field is Cancel whatever was chosen; the choice itself is in value. As a Question
    // event, it also shows up in Questions().
    m_events.push_back({EventKind::Question, MessageKind::Warning, kShutdownQuestion, Buttons::YesNoCancel,
                        Answer::Cancel, static_cast<int>(c)});
    return c;
}

void ScriptedUserInterface::RefreshStatusPane(orbitrax::StatusPane pane) {
    m_events.push_back({EventKind::StatusPane, MessageKind::Information, {}, Buttons::Ok, Answer::Ok, pane});
}

void ScriptedUserInterface::SetLamp(orbitrax::Lamp lamp, orbitrax::LampState state) {
    m_events.push_back({EventKind::Lamp,
                        MessageKind::Information,
                        {},
                        Buttons::Ok,
                        Answer::Ok,
                        static_cast<int>(lamp) * 16 + static_cast<int>(state)});
}

void ScriptedUserInterface::SetWaitCursor(bool on) {
    m_events.push_back(
        {EventKind::WaitCursor, MessageKind::Information, {}, Buttons::Ok, Answer::Ok, on ? 1 : 0});
}

std::vector<std::string> ScriptedUserInterface::Messages() const {
    std::vector<std::string> out;
    for (const auto& e : m_events)
        if (e.what == EventKind::Message) out.push_back(e.text);
    return out;
}

std::vector<std::string> ScriptedUserInterface::Questions() const {
    std::vector<std::string> out;
    for (const auto& e : m_events)
        if (e.what == EventKind::Question) out.push_back(e.text);
    return out;
}

std::vector<int> ScriptedUserInterface::RefreshedPanes() const {
    std::vector<int> out;
    for (const auto& e : m_events)
        if (e.what == EventKind::StatusPane) out.push_back(e.value);
    return out;
}

// An Error box counts as a beep because the face is expected to sound it and ShowMessage records
// no Beep event. Questions of kind Error are not counted.
int ScriptedUserInterface::ErrorBeeps() const {
    int n = 0;
    for (const auto& e : m_events)
        if ((e.what == EventKind::Beep && e.value == static_cast<int>(BeepKind::Error)) ||
            (e.what == EventKind::Message && e.kind == MessageKind::Error))
            ++n;
    return n;
}
