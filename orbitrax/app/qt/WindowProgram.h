#pragma once
// `orbitrax` with its Qt window: start-up, Qt's event loop hosting the main window's queue, the ordered
// end. Exit code as the headless run's.

#include "orbitrax/app/CCommandLine.h"
#include "orbitrax/app/qt/CQtMainWindow.h"

class CApplication;
class UserDialogs;

int RunWindowProgram(const CCommandLine& line, int argc, char** argv);

// The window's service of the application, for as long as the attachment lives: its queue and frame, the
// menus over the frame's commands, the instrument that the panes show, the file selector's stored layout,
// and the menus' dialogs.
CQtMainWindow::Attachment AttachWindow(CQtMainWindow& window, CApplication& app, UserDialogs& dialogs);
