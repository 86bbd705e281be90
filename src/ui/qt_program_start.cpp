/*
 * Finds programs on the PATH with QStandardPaths::findExecutable and starts them detached through
 * QProcess, passing the arguments as a list.
 */
#include "ui/qt_program_start.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace mv::ui {

std::string QtProgramStart::FindProgram(const std::string& name) {
  // An empty name is refused before Qt is asked; findExecutable also gives an empty string when
  // nothing is found.
  if (name.empty()) return {};
  return QStandardPaths::findExecutable(QString::fromStdString(name)).toStdString();
}

bool QtProgramStart::StartDetached(const std::string& program, const std::vector<std::string>& arguments) {
  if (program.empty()) return false;
  QStringList list;
  list.reserve(static_cast<qsizetype>(arguments.size()));
  for (const std::string& a : arguments) list.push_back(QString::fromStdString(a));
  return QProcess::startDetached(QString::fromStdString(program), list);
}

}  // namespace mv::ui
