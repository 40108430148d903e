#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace veridraft::host {

struct FileFilter {
  QString name;            // "PDF"
  QStringList extensions;  // {"pdf"}
};

// The native dialogs the bridge opens. An interface so tests can script the user's answers.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The chosen paths (one unless `multiple`); empty when cancelled.
  virtual QStringList open_files(const std::vector<FileFilter>& filters, bool multiple) = 0;
  // The chosen path; nothing when cancelled.
  virtual std::optional<QString> save_file(const QString& default_name) = 0;
};

// The platform's own dialogs, parented to the main window.
class NativeFileDialogs : public FileDialogs {
 public:
  explicit NativeFileDialogs(class QWidget* parent) : parent_(parent) {}
  QStringList open_files(const std::vector<FileFilter>& filters, bool multiple) override;
  std::optional<QString> save_file(const QString& default_name) override;

 private:
  QWidget* parent_;
};

}  // namespace veridraft::host
