/*
 * Turns "text|pattern|" pairs into the ";;"-separated filter list that Qt's file dialogs take.
 */
#include "plexor/ui/qt/QtTexts.h"

#include <QStringList>

namespace plexor::ui::qt {

QString QtFilter(const char* frameworkFilter) {
    const QStringList parts = QString::fromUtf8(frameworkFilter).split('|', Qt::SkipEmptyParts);
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        // The name loses its own pattern list, which would otherwise appear beside the one added
        // below.
        const int paren = name.indexOf(" (");
        if (paren >= 0) name.truncate(paren);
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        // In Qt "*.*" would miss names without a dot.
        if (patterns == "*.*") patterns = "*";
        filters << QString("%1 (%2)").arg(name, patterns);
    }
    return filters.join(";;");
}

}  // namespace plexor::ui::qt
