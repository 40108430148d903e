#pragma once

#include <QByteArray>
#include <QString>

#include <set>

#include "app/result.hpp"

namespace veridraft::host {

// File access for the page, limited to what the user picked in this program's dialogs during this
// run: a path from the open dialog may be read; a path from the save dialog may be read and written.
// Any other path is refused, so a page cannot reach files the user never chose. UI thread only.
class PickedFiles {
 public:
  void picked_for_reading(const QString& path);
  void picked_for_writing(const QString& path);

  Result<QByteArray> read(const QString& path) const;
  Result<Done> write(const QString& path, const QByteArray& bytes) const;

 private:
  std::set<QString> readable_;
  std::set<QString> writable_;
};

// The absolute, cleaned form paths are compared in.
QString normalised_path(const QString& path);

}  // namespace veridraft::host
