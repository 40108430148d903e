/*
 * Extracts the version and file fields from a verified trusted comment and compares them with what
 * the updater expects. parse_release_claim produces the ReleaseClaim, which check_release_claim
 * then tests against the manifest's version, the download's file name and the running version.
 */
#include "update/release_claim.hpp"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

#include "update/update_manifest.hpp"

namespace veridraft::host {

Result<ReleaseClaim> parse_release_claim(const QString& trusted_comment) {
  const Failure missing{QStringLiteral("업데이트 서명의 신뢰 주석에 버전(version:)과 파일 이름(file:)이 없습니다")};
  std::optional<QString> version;
  std::optional<QString> file_name;
  static const QRegularExpression separators{QStringLiteral("[ \\t]+")};
  for (const QString& field : trusted_comment.split(separators, Qt::SkipEmptyParts)) {
    const auto colon = field.indexOf(QLatin1Char(':'));
    // A field with no colon, or one that starts with a colon, has no key and is skipped. A value
    // may itself contain colons, since only the first colon splits.
    if (colon <= 0) continue;
    const QString key = field.left(colon);
    const QString value = field.mid(colon + 1);
    std::optional<QString>* slot = key == QLatin1String("version") ? &version
                                   : key == QLatin1String("file")  ? &file_name
                                                                   : nullptr;
    if (!slot) continue;
    // Two values for one field: which one was meant is unknowable.
    if (slot->has_value())
      return Failure{QStringLiteral("업데이트 서명의 신뢰 주석에 %1 값이 두 번 있습니다").arg(key)};
    *slot = value;
  }
  if (!version || version->isEmpty() || !file_name || file_name->isEmpty()) return missing;
  return ReleaseClaim{*version, *file_name};
}

Result<Done> check_release_claim(const ReleaseClaim& claim, const ExpectedRelease& expected) {
  // Only the manifest version is trimmed; the claim's value comes from whitespace-split fields, so
  // it holds no spaces. The file name is compared exactly.
  if (claim.version != expected.version.trimmed()) {
    return Failure{
        QStringLiteral("업데이트 정보의 버전(%1)이 서명된 버전(%2)과 다릅니다").arg(expected.version, claim.version)};
  }
  if (claim.file_name != expected.file_name) {
    return Failure{QStringLiteral("내려받은 파일 이름(%1)이 서명된 파일 이름(%2)과 다릅니다")
                       .arg(expected.file_name, claim.file_name)};
  }
  if (!is_newer_version(claim.version, expected.running_version)) {
    return Failure{QStringLiteral("서명된 버전(%1)이 실행 중인 버전(%2)보다 새롭지 않습니다")
                       .arg(claim.version, expected.running_version)};
  }
  return Done{};
}

}  // namespace veridraft::host
