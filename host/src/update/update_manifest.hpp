#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "app/result.hpp"

namespace veridraft::host {

// The release manifest at the update endpoint (…/releases/beta/latest.json):
// {"version", "notes", "url", "signature", "pub_date"}. `signature` is the minisign signature file of
// the download (its text, or base64 of its text).
struct UpdateManifest {
  QString version;
  QString notes;
  QUrl url;
  QString signature;
  QString pub_date;
};

// Parses and checks a manifest; `base` resolves a relative download address.
Result<UpdateManifest> parse_update_manifest(const QByteArray& json, const QUrl& base);

// True when version `a` is newer than `b` (dot-separated numbers, compared numerically; a part's
// leading digits count, missing parts are 0).
bool is_newer_version(const QString& a, const QString& b);

}  // namespace veridraft::host
