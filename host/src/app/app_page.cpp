/*
 * Hosts the web client in a page held to one origin: the constructor exposes the desktop bridge
 * over a web channel and installs the bridge script, navigation keeps the main frame on the app
 * origin and sends web and mail links to the system, and page console errors go to the host log.
 */
#include "app/app_page.hpp"

#include <QDebug>
#include <QDesktopServices>
#include <QWebChannel>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScriptCollection>

#include "bridge/bridge_script.hpp"
#include "bridge/desktop_bridge.hpp"

namespace veridraft::host {

AppPage::AppPage(QWebEngineProfile* profile, DesktopBridge& bridge, const QByteArray& client_settings_json,
                 QUrl app_origin, QObject* parent)
    : QWebEnginePage(profile, parent), app_origin_(std::move(app_origin)) {
  auto* channel = new QWebChannel(this);
  channel->registerObject(QStringLiteral("veridraftHost"), &bridge);
  // MainWorld puts the channel in the page's own script context, where the client's scripts can
  // reach it.
  setWebChannel(channel, QWebEngineScript::MainWorld);
  scripts().insert(bridge_script(client_settings_json));
  connect(this, &QWebEnginePage::newWindowRequested, this, [](QWebEngineNewWindowRequest& request) {
    const QUrl url = request.requestedUrl();
    // The request is not opened in the app; web links go to the default browser and other schemes
    // are dropped.
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) QDesktopServices::openUrl(url);
  });
}

bool AppPage::is_app_url(const QUrl& url) const {
  // port() is -1 for a URL that names none, so an explicit default port does not match an origin
  // written without one.
  return url.scheme() == app_origin_.scheme() && url.host() == app_origin_.host() && url.port() == app_origin_.port();
}

bool AppPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool is_main_frame) {
  // Subframes may load anything; only main-frame navigation is filtered.
  if (!is_main_frame || is_app_url(url) || url.scheme() == QLatin1String("about")) {
    return true;
  }
  if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https") ||
      url.scheme() == QLatin1String("mailto")) {
    QDesktopServices::openUrl(url);
  } else {
    qWarning().noquote() << "[window] refused navigation to" << url.toString();
  }
  return false;
}

void AppPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                       const QString& source) {
  if (level == ErrorMessageLevel) qWarning().noquote() << "[page]" << source << line << message;
}

}  // namespace veridraft::host
