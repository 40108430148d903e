#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "assets/embedded_asset.hpp"

namespace veridraft::host {

// What the custom scheme answers for one request.
struct ServedAsset {
  QByteArray content_type;
  QByteArray body;
  std::string path;  // the table entry served
  bool fell_back;    // the request named no asset and index.html was served instead
};

// Serves the embedded client. A path missing from the table is tried with ".html" and then
// "/index.html" appended; failing those, "/index.html" is served and the fallback is logged, so every
// client route reloads into the client. HTML pages carry the content security policy as a meta
// element right after <head> (this Qt version gives scheme handlers no response headers).
// Immutable after construction; safe to share between threads.
class AssetServer {
 public:
  AssetServer(std::span<const EmbeddedAsset> table, std::string content_security_policy);

  // Never fails for a table holding "/index.html"; nothing only when even that is missing or
  // corrupt.
  std::optional<ServedAsset> serve(std::string_view url_path) const;

  const std::string& content_security_policy() const { return csp_; }

 private:
  const EmbeddedAsset* find(std::string_view path) const;

  std::span<const EmbeddedAsset> table_;
  std::string csp_;
};

// Decompresses one asset; nothing when the stream is corrupt or not of the recorded size.
std::optional<QByteArray> decompress(const EmbeddedAsset& asset);

// Adds the policy as <meta http-equiv="Content-Security-Policy"> right after the opening <head>
// tag (or at the start when there is none).
QByteArray with_policy_meta(const QByteArray& html, const std::string& content_security_policy);

}  // namespace veridraft::host
