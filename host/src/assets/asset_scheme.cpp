#include "assets/asset_scheme.hpp"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace veridraft::host {

QUrl asset_entry_url() { return QUrl{QStringLiteral("%1://%2/").arg(kAssetScheme, kAssetHost)}; }

void register_asset_scheme() {
  QWebEngineUrlScheme scheme{kAssetScheme};
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  // A secure origin of its own, like https: never "local" (Chromium lets a local document change only
  // the query and fragment of its address, which breaks every client route) and without access to
  // file: pages.
  QWebEngineUrlScheme::Flags flags = QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled;
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
  // Older versions refuse fetch() on custom schemes; the bridge script routes the page's own fetches
  // through XMLHttpRequest there.
  flags |= QWebEngineUrlScheme::FetchApiAllowed;
#endif
  scheme.setFlags(flags);
  QWebEngineUrlScheme::registerScheme(scheme);
}

AssetSchemeHandler::AssetSchemeHandler(const AssetServer& server, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), server_(server) {}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (url.host() != QLatin1String(kAssetHost)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  if (job->requestMethod() != "GET") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  auto served = server_.serve(url.path(QUrl::FullyDecoded).toStdString());
  if (!served) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // The job deletes the device with itself.
  auto* body = new QBuffer(job);
  body->setData(std::move(served->body));
  body->open(QIODevice::ReadOnly);
  job->reply(served->content_type, body);
}

}  // namespace veridraft::host
