/*
 * Builds the script injected into the page from two compiled-in Qt resources, with the settings
 * JSON put in place of the placeholder comment in the bridge source.
 */
#include "bridge/bridge_script.hpp"

#include <QFile>

namespace veridraft::host {
namespace {

QByteArray resource(const QString& path) {
  QFile file{path};
  // A missing resource ends the process instead of injecting a partial bridge.
  if (!file.open(QIODevice::ReadOnly)) qFatal("missing resource %s", qPrintable(path));
  return file.readAll();
}

}  // namespace

QWebEngineScript bridge_script(const QByteArray& client_settings_json) {
  QByteArray bridge = resource(QStringLiteral(":/veridraft/desktop_bridge.js"));
  bridge.replace("/*VERIDRAFT_SETTINGS*/", client_settings_json);
  QWebEngineScript script;
  script.setName(QStringLiteral("veridraft-desktop-bridge"));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  // qwebchannel.js comes first so QWebChannel is defined when the bridge code runs.
  script.setSourceCode(QString::fromUtf8(resource(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + "\n" + bridge));
  return script;
}

}  // namespace veridraft::host
