#pragma once
// Small bridges between the core's texts and Qt's: file filters in the framework's "text|pattern|"
// form, and UTF-8 strings.

#include <QString>
#include <string>

namespace plexor::ui::qt {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline QString Q(const char* s) { return QString::fromUtf8(s); }
inline std::string S(const QString& s) { return s.toStdString(); }

// "TS File (*.trp;*.ts)|*.trp;*.ts|All Files (*.*)|*.*|" -> "TS File (*.trp *.ts);;All Files (*)".
QString QtFilter(const char* frameworkFilter);

}  // namespace plexor::ui::qt
