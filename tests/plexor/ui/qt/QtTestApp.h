#pragma once
// One QApplication for a Qt test program. It is never destroyed: a QApplication torn down among the
// static destructors at exit outlives the platform plugin it came with.

#include <QApplication>

namespace plexor::ui::qt::test {

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "plexor_qt_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace plexor::ui::qt::test
