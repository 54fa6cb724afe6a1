#pragma once
// Plexor with its windows: the main frame, the welcome window at start (unless switched off), and the
// files named on the command line opened as documents.

namespace plexor::ui {

int RunWindowProgram(int argc, char** argv);

}  // namespace plexor::ui
