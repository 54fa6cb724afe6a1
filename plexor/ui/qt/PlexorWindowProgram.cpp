/*
 * Creates the application, settings, message face, controller and window in order of dependence,
 * then runs the event loop; the locals are destroyed in reverse order after it ends.
 */
#include "plexor/ui/qt/PlexorWindowProgram.h"

#include <QApplication>
#include <QTimer>

#include "plexor/ui/CPlexorAppController.h"
#include "plexor/ui/qt/CQtPlexorFace.h"
#include "plexor/ui/qt/CQtPlexorMainWindow.h"

namespace plexor::ui {

int RunWindowProgram(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Plexor");
    CPlexorSettings settings;
    qt::CQtPlexorFace messages(nullptr);
    CPlexorAppController controller(settings, messages);
    controller.Start();
    qt::CQtPlexorMainWindow window(controller);
    window.show();
    const QStringList files = QApplication::arguments().mid(1);
    // The zero timer fires once exec() runs, so documents and the welcome window open with the
    // event loop already working.
    QTimer::singleShot(0, &window, [&window, &controller, files] {
        for (const QString& f : files) window.OpenPath(f);
        if (files.isEmpty() && controller.ShowWelcomeAtStart()) window.ShowWelcome();
    });
    return app.exec();
}

}  // namespace plexor::ui
