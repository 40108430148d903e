#pragma once

#include <QByteArray>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include "assets/asset_server.hpp"

namespace veridraft::host {

// The scheme and host the embedded client is served from: veridraft://app/
inline constexpr char kAssetScheme[] = "veridraft";
inline constexpr char kAssetHost[] = "app";

// The entry page of the embedded client.
QUrl asset_entry_url();

// Registers the scheme as secure, local and CORS-enabled. Must run before QApplication exists.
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
