/*
 * Wraps Qt's file dialogs behind the FileDialogs interface. open_files turns the filters into one
 * Qt filter string and opens either the single-file or the multi-file dialog. save_file keeps only
 * the last component of the suggested name and places it in the Documents folder.
 */
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include "bridge/file_dialogs.hpp"

namespace veridraft::host {
namespace {

// Each filter becomes "name (*.ext1 *.ext2)", and the filters are joined with ";;". For example,
// {PDF, {pdf}} and {Image, {png, jpg}} give "PDF (*.pdf);;Image (*.png *.jpg)". An empty list
// yields an empty string.
QString filter_text(const std::vector<FileFilter>& filters) {
  QStringList parts;
  for (const auto& filter : filters) {
    QStringList patterns;
    for (const auto& extension : filter.extensions) patterns << QStringLiteral("*.") + extension;
    parts << QStringLiteral("%1 (%2)").arg(filter.name, patterns.join(QLatin1Char(' ')));
  }
  return parts.join(QStringLiteral(";;"));
}

}  // namespace

QStringList NativeFileDialogs::open_files(const std::vector<FileFilter>& filters, bool multiple) {
  const QString filter = filter_text(filters);
  if (multiple) return QFileDialog::getOpenFileNames(parent_, QString{}, QString{}, filter);
  const QString path = QFileDialog::getOpenFileName(parent_, QString{}, QString{}, filter);
  return path.isEmpty() ? QStringList{} : QStringList{path};
}

std::optional<QString> NativeFileDialogs::save_file(const QString& default_name) {
  // Only the file name of the suggestion is used: the page does not choose the folder.
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString suggestion = QDir{folder}.filePath(QFileInfo{default_name}.fileName());
  const QString path = QFileDialog::getSaveFileName(parent_, QString{}, suggestion);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

}  // namespace veridraft::host
