/*
 * Keeps two sets of normalised paths: the ones the user chose to read and the ones chosen to
 * write. read and write touch a path only when it is in the matching set, so a path must first be
 * registered through picked_for_reading or picked_for_writing.
 */
#include "bridge/picked_files.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace veridraft::host {

// A relative path resolves against the current directory and "." and ".." segments collapse, so
// "/a/b/../c.pdf" and "/a/c.pdf" give one key. Empty input stays empty.
QString normalised_path(const QString& path) {
  if (path.isEmpty()) return {};
  return QDir::cleanPath(QFileInfo{path}.absoluteFilePath());
}

void PickedFiles::picked_for_reading(const QString& path) { readable_.insert(normalised_path(path)); }

void PickedFiles::picked_for_writing(const QString& path) {
  readable_.insert(normalised_path(path));
  writable_.insert(normalised_path(path));
}

Result<QByteArray> PickedFiles::read(const QString& path) const {
  const QString key = normalised_path(path);
  // An empty key is refused even if an empty path was once registered.
  if (key.isEmpty() || !readable_.contains(key)) {
    return Failure{QStringLiteral("파일 대화상자에서 선택하지 않은 파일은 읽을 수 없습니다: %1").arg(path)};
  }
  QFile file{key};
  if (!file.open(QIODevice::ReadOnly)) {
    return Failure{QStringLiteral("파일을 읽지 못했습니다: %1 (%2)").arg(path, file.errorString())};
  }
  return file.readAll();
}

Result<Done> PickedFiles::write(const QString& path, const QByteArray& bytes) const {
  const QString key = normalised_path(path);
  if (key.isEmpty() || !writable_.contains(key)) {
    return Failure{QStringLiteral("저장 대화상자에서 선택하지 않은 경로에는 쓸 수 없습니다: %1").arg(path)};
  }
  // Written beside the target and renamed over it, so a failed write leaves the old file whole.
  QSaveFile file{key};
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    return Failure{QStringLiteral("파일을 저장하지 못했습니다: %1 (%2)").arg(path, file.errorString())};
  }
  return Done{};
}

}  // namespace veridraft::host
