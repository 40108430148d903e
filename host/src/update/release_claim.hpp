#pragma once

#include <QString>

#include "app/result.hpp"

namespace veridraft::host {

// What a release's signature vouches for besides its bytes. The manifest beside a release is not
// signed, so the version and file name are taken from the signed trusted comment:
//   minisign -S -m veridraft-0.2.0 -t "version:0.2.0 file:veridraft-0.2.0"
// Fields are "key:value", separated by spaces or tabs, in any order; others (minisign's own
// "timestamp:") are ignored.
struct ReleaseClaim {
  QString version;
  QString file_name;
};

// What the updater expects of a download.
struct ExpectedRelease {
  QString version;          // the manifest's
  QString file_name;        // last path component of the manifest's download address
  QString running_version;  // this program's
};

// The version and file fields of a trusted comment; fails (with the message the user sees) when
// either is missing or given twice.
Result<ReleaseClaim> parse_release_claim(const QString& trusted_comment);

// Succeeds only when the claim names exactly the expected version and file and that version is newer
// than the running one, so an old signed build can neither pass as a newer one nor be re-offered.
Result<Done> check_release_claim(const ReleaseClaim& claim, const ExpectedRelease& expected);

}  // namespace veridraft::host
