#pragma once

#include <deque>
#include <string>
#include <vector>

#include "orbitrax/app/UserInterface.h"

// A face for tests: records everything the core shows, answers questions from a script (then with
// their defaults once the script is used up).
class ScriptedUserInterface : public UserInterface {
public:
    enum class EventKind { Message, Question, Beep, StatusPane, Lamp, WaitCursor };
    struct Event {
        EventKind what;
        MessageKind kind = MessageKind::Information;  // Message, Question
        std::string text;                             // Message, Question
        Buttons buttons = Buttons::Ok;                // Question
        Answer answer = Answer::Ok;                   // Question: the answer given
        int value = 0;  // Beep: BeepKind, StatusPane: pane, Lamp: lamp*16+state, WaitCursor: on,
                        // the shutdown question: ShutdownChoice
    };

    void ShowMessage(MessageKind kind, std::string_view text) override;
    Answer Ask(MessageKind kind, std::string_view text, Buttons buttons, Answer defaultAnswer) override;
    void Beep(BeepKind kind) override;
    ShutdownChoice AskShutdown() override;
    void RefreshStatusPane(orbitrax::StatusPane pane) override;
    void SetLamp(orbitrax::Lamp lamp, orbitrax::LampState state) override;
    void SetWaitCursor(bool on) override;
    // The dialogs a test scripts (none set: every dialog is cancelled).
    UserDialogs& Dialogs() override { return m_dialogs ? *m_dialogs : NoDialogs(); }
    void SetDialogs(UserDialogs* dialogs) { m_dialogs = dialogs; }

    void QueueAnswer(Answer a) { m_answers.push_back(a); }
    void QueueShutdownChoice(ShutdownChoice c) { m_shutdownChoices.push_back(c); }
    const std::vector<Event>& Events() const { return m_events; }
    void Clear() { m_events.clear(); }

    // Convenience views of the record.
    std::vector<std::string> Messages() const;
    std::vector<std::string> Questions() const;
    std::vector<int> RefreshedPanes() const;
    int ErrorBeeps() const;

private:
    std::deque<Answer> m_answers;
    std::deque<ShutdownChoice> m_shutdownChoices;
    std::vector<Event> m_events;
    UserDialogs* m_dialogs = nullptr;
};
