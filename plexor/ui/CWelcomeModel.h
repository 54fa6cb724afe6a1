#pragma once
// "Welcome to Plexor Application": what to start with, and whether to show the window next time. The
// last choice, the last edited file, is offered (and preselected) only when there is one.

namespace plexor::ui {

enum class WelcomeChoice { Mux, MuxFromSTmcc, MakeSTmcc, Demux, OpenConfiguration, OpenLast };

class CWelcomeModel {
public:
    explicit CWelcomeModel(bool hasRecentFile)
        : m_lastEnabled(hasRecentFile), m_choice(hasRecentFile ? WelcomeChoice::OpenLast : WelcomeChoice::Mux) {}

    bool LastEnabled() const { return m_lastEnabled; }
    WelcomeChoice Choice() const { return m_choice; }
    void Choose(WelcomeChoice c) {
        if (c != WelcomeChoice::OpenLast || m_lastEnabled) m_choice = c;
    }
    bool m_dontShowAgain = false;

private:
    bool m_lastEnabled;
    WelcomeChoice m_choice;
};

}  // namespace plexor::ui
