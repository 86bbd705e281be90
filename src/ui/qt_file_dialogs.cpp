/*
 * Shows a Qt file dialog, either for opening an existing file or for choosing a path to save to,
 * set up from a platform FileDialogRequest. ChooseOpen and ChooseSave differ only in the accept
 * mode they pass to the shared Run. Run applies the request's title, filter, folder, file name and
 * default extension. It returns the chosen path with native separators, or nothing when the dialog
 * is cancelled.
 */
#include "ui/qt_file_dialogs.h"

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace mv::ui {
namespace {

std::optional<std::string> Run(const platform::FileDialogRequest& request,
                               QFileDialog::AcceptMode mode) {
  QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(request.title));
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
  if (!request.filter.empty()) {
    dialog.setNameFilter(QString::fromStdString(request.filter));
    const QStringList filters = dialog.nameFilters();
    // filterIndex is a zero-based position in the list Qt splits the filter into; for example,
    // with two filters index 1 picks the second, while 0 or 2 leave the dialog's default.
    if (request.filterIndex > 0 && request.filterIndex < filters.size()) dialog.selectNameFilter(filters[request.filterIndex]);
  }
  if (!request.folder.empty()) dialog.setDirectory(QString::fromStdString(request.folder));
  if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));
  // QFileDialog adds the suffix to a name typed without one, and does so before its own
  // overwrite check.
  if (mode == QFileDialog::AcceptSave) dialog.setDefaultSuffix(QString::fromStdString(request.defaultExt));

  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  // An accepted dialog that hands back no file, or an empty one, is treated like a cancel.
  if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
  // indexOf gives -1 when the selected filter is not in the list; std::max turns that into 0.
  if (request.chosenFilter) *request.chosenFilter = std::max(0, static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter())));
  QString path = QDir::toNativeSeparators(files.front());
  // A platform dialog may hand back the bare typed name; the caller is promised the extension.
  if (mode == QFileDialog::AcceptSave && !request.defaultExt.empty() &&
      QFileInfo(path).suffix().isEmpty()) {
    path += QLatin1Char('.') + QString::fromStdString(request.defaultExt);
  }
  return path.toStdString();
}

}  // namespace

std::optional<std::string> QtFileDialogs::ChooseOpen(const platform::FileDialogRequest& request) {
  return Run(request, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtFileDialogs::ChooseSave(const platform::FileDialogRequest& request) {
  return Run(request, QFileDialog::AcceptSave);
}

}  // namespace mv::ui
