#pragma once
// A modal dialog run to its end, after which the window under it has the keyboard again. Without a
// window manager (the instrument's own screen) nobody gives it back, and the front panel's keys, which
// go to the window that has the keyboard, would go nowhere.

class QDialog;

// QDialog::exec()'s result.
int ExecModal(QDialog& dialog);
