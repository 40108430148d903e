#pragma once

#include <QByteArray>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include "assets/asset_server.hpp"

namespace veridraft::host {

// The scheme and host the embedded client is served from: veridraft://app/
inline constexpr char kAssetScheme[] = "veridraft";
inline constexpr char kAssetHost[] = "app";

// The entry address of the embedded client: veridraft://app/ (the client's own "/" route; every other
// path the scheme does not hold is answered with the entry page too).
QUrl asset_entry_url();

// Registers the scheme as a secure, CORS-enabled origin with host syntax, so the page is an origin of
// its own like an https: site (history, storage and fetch rules included). Must run before
// QApplication exists.
void register_asset_scheme();

// Answers veridraft://app/<path> from the embedded table.
class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  AssetSchemeHandler(const AssetServer& server, QObject* parent = nullptr);

  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  const AssetServer& server_;
};

}  // namespace veridraft::host
