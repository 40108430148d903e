/*
 * Parses the release manifest JSON into an UpdateManifest and compares dotted versions. version
 * and url must be non-empty strings. url is resolved against the address the manifest came from
 * and must end up http or https. notes, signature and pub_date become empty strings when they are
 * absent or not strings.
 */
#include "update/update_manifest.hpp"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <array>

namespace veridraft::host {
namespace {

// Only the first three dot-separated pieces count, and each is read up to its first non-digit.
// "1.10.2-rc1" gives {1, 10, 2}, "2" gives {2, 0, 0}, and "v3.1" gives {0, 1, 0}.
std::array<long long, 3> version_parts(const QString& version) {
  std::array<long long, 3> parts{0, 0, 0};
  const QStringList pieces = version.trimmed().split(QLatin1Char('.'));
  for (qsizetype i = 0; i < pieces.size() && i < 3; ++i) {
    long long value = 0;
    for (const QChar c : pieces[i]) {
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
      value = value * 10 + (c.unicode() - '0');
    }
    parts[static_cast<std::size_t>(i)] = value;
  }
  return parts;
}

}  // namespace

// std::array compares element by element, so {1, 10, 0} is newer than {1, 9, 5}, and equal
// versions are not newer.
bool is_newer_version(const QString& a, const QString& b) { return version_parts(a) > version_parts(b); }

Result<UpdateManifest> parse_update_manifest(const QByteArray& json, const QUrl& base) {
  QJsonParseError error{};
  const auto document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    return Failure{QStringLiteral("업데이트 정보를 읽지 못했습니다 (JSON 아님)")};
  }
  const QJsonObject object = document.object();
  for (const char* field : {"version", "url"}) {
    if (!object.value(QLatin1String(field)).isString() || object.value(QLatin1String(field)).toString().isEmpty()) {
      return Failure{QStringLiteral("업데이트 정보에 %1 값이 없습니다").arg(QLatin1String(field))};
    }
  }
  UpdateManifest manifest;
  manifest.version = object.value(QStringLiteral("version")).toString();
  manifest.notes = object.value(QStringLiteral("notes")).toString();
  manifest.url = base.resolved(QUrl{object.value(QStringLiteral("url")).toString()});
  manifest.signature = object.value(QStringLiteral("signature")).toString();
  manifest.pub_date = object.value(QStringLiteral("pub_date")).toString();
  if (manifest.url.scheme() != QLatin1String("http") && manifest.url.scheme() != QLatin1String("https")) {
    return Failure{QStringLiteral("업데이트 주소가 올바르지 않습니다: %1").arg(manifest.url.toString())};
  }
  return manifest;
}

}  // namespace veridraft::host
