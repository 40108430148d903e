#pragma once

#include <QByteArray>
#include <QWebEngineScript>

namespace veridraft::host {

// The script injected into every page of the main window at document creation, in the main world:
// Qt's qwebchannel.js followed by our bridge, with the client settings (a JSON object text) inlined.
QWebEngineScript bridge_script(const QByteArray& client_settings_json);

}  // namespace veridraft::host
