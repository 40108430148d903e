/*
 * Serves the embedded, Brotli-compressed client files by URL path. serve resolves a path against
 * the sorted table through find, decompresses the entry, picks a MIME type from that entry's path
 * and, for HTML, inserts the content security policy as a meta element with with_policy_meta. The
 * table is only read, and the policy text is fixed at construction.
 */
#include "assets/asset_server.hpp"

#include <brotli/decode.h>

#include <QDebug>
#include <QRegularExpression>

#include <algorithm>

#include "http/mime_types.hpp"

namespace veridraft::host {

// The buffer is exactly the recorded size: a stream that decodes to more fails inside Brotli, and
// one that decodes to less is caught by the decoded_size check.
std::optional<QByteArray> decompress(const EmbeddedAsset& asset) {
  QByteArray out(static_cast<qsizetype>(asset.size), Qt::Uninitialized);
  std::size_t decoded_size = asset.size;
  const auto result =
      BrotliDecoderDecompress(asset.compressed.size(), reinterpret_cast<const uint8_t*>(asset.compressed.data()),
                              &decoded_size, reinterpret_cast<uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != asset.size) return std::nullopt;
  return out;
}

QByteArray with_policy_meta(const QByteArray& html, const std::string& content_security_policy) {
  QByteArray policy = QByteArray::fromStdString(content_security_policy);
  // Browsers ignore frame-ancestors in a meta element (and complain); the program never frames its
  // pages, and other origins cannot frame this scheme.
  static const QRegularExpression frame_ancestors{QStringLiteral(";?\\s*frame-ancestors[^;]*")};
  // Example: "default-src 'self'; frame-ancestors 'none'; img-src data:" becomes "default-src
  // 'self'; img-src data:", since the pattern also takes the preceding ';' and spaces.
  policy = QString::fromUtf8(policy).remove(frame_ancestors).toUtf8();
  // Escapes the text for the double-quoted attribute; '&' goes first so the entities added after
  // it are not escaped twice.
  policy.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;").replace('"', "&quot;");
  const QByteArray meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"" + policy + "\">";
  static const QRegularExpression head{QStringLiteral("<head(\\s[^>]*)?>"), QRegularExpression::CaseInsensitiveOption};
  const auto match = head.match(QString::fromUtf8(html));
  if (!match.hasMatch()) return meta + html;
  // The match is on the decoded text; find the same tag in the bytes (it is ASCII).
  const QByteArray tag = match.captured(0).toUtf8();
  // The meta element goes right after the '>' of the first occurrence of the matched tag.
  const qsizetype at = html.indexOf(tag) + tag.size();
  QByteArray out = html;
  out.insert(at, meta);
  return out;
}

AssetServer::AssetServer(std::span<const EmbeddedAsset> table, std::string content_security_policy)
    : table_(table), csp_(std::move(content_security_policy)) {}

// Binary search over the table, so it must be sorted by path in string_view order; only an exact
// match is returned.
const EmbeddedAsset* AssetServer::find(std::string_view path) const {
  const auto it = std::lower_bound(table_.begin(), table_.end(), path,
                                   [](const EmbeddedAsset& asset, std::string_view key) { return asset.path < key; });
  return it != table_.end() && it->path == path ? &*it : nullptr;
}

std::optional<ServedAsset> AssetServer::serve(std::string_view url_path) const {
  // Example: "/editor" tries "/editor", "/editor.html" and "/editor/index.html", then falls back
  // to "/index.html"; an empty path is treated as "/".
  const std::string path = url_path.empty() ? std::string{"/"} : std::string{url_path};
  const EmbeddedAsset* asset = find(path);
  if (!asset) asset = find(path + ".html");
  if (!asset) asset = find(path.ends_with('/') ? path + "index.html" : path + "/index.html");
  const bool fell_back = asset == nullptr;
  if (fell_back) {
    qInfo().noquote()
        << QStringLiteral("Asset `%1` not found; fallback to index.html").arg(QString::fromStdString(path));
    asset = find("/index.html");
    if (!asset) return std::nullopt;
  }
  auto bytes = decompress(*asset);
  if (!bytes) {
    qWarning().noquote() << "[assets] corrupt embedded asset"
                         << QString::fromUtf8(asset->path.data(), asset->path.size());
    return std::nullopt;
  }
  // The type comes from the entry served, so a fallback is sent as HTML even when the request
  // named a .js file.
  const std::string_view type = http::mime_type_for(asset->path);
  ServedAsset served{QByteArray{type.data(), static_cast<qsizetype>(type.size())}, std::move(*bytes),
                     std::string{asset->path}, fell_back};
  if (asset->path.ends_with(".html")) served.body = with_policy_meta(served.body, csp_);
  return served;
}

}  // namespace veridraft::host
