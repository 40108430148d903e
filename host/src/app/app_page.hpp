#pragma once

#include <QUrl>
#include <QWebEnginePage>

namespace veridraft::host {

class DesktopBridge;

// The page of the main window. It stays on the client's own origin: links elsewhere (help pages,
// downloads) open in the system browser, so no foreign page ever sees the bridge.
class AppPage : public QWebEnginePage {
  Q_OBJECT
 public:
  // Attaches the bridge over a web channel and injects its script with `client_settings_json`.
  AppPage(QWebEngineProfile* profile, DesktopBridge& bridge, const QByteArray& client_settings_json, QUrl app_origin,
          QObject* parent = nullptr);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                const QString& source) override;

 private:
  bool is_app_url(const QUrl& url) const;

  QUrl app_origin_;
};

}  // namespace veridraft::host
