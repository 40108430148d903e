#pragma once

#include <QString>
#include <QStringList>

#include <string>

#include "app/result.hpp"

namespace veridraft::host {

// What the desktop program was told at start, from flags, a settings file (--config, "key = value"
// lines) and VERIDRAFT_* environment variables; flags win over the environment, the environment over
// the file.
struct HostSettings {
  QString backend_url = QStringLiteral("http://127.0.0.1:8080");
  QString publishable_key;
  QString web_origin;         // empty: the backend's address
  QString update_endpoint;    // empty: <web origin>/releases/beta/latest.json
  QString update_public_key;  // minisign public key (the key line, or base64 of the key file)
  QString windows_install_mode = QStringLiteral("passive");
  QString install_path;       // empty: this program's own file
  QString dev_server_url;     // non-empty: load the client from a development server
  QString capability_report;  // "on": write the capability report into the app's data folder at start
};

// Parses the command line; a failure carries the message to print. Help and version requests print
// and exit inside (QCommandLineParser's behaviour).
Result<HostSettings> parse_host_settings(const QStringList& arguments);

// The settings with every default filled in.
HostSettings resolved(HostSettings settings);

// The backend settings handed to the client at start, as a JSON object text.
QByteArray client_settings_json(const HostSettings& settings);

// The content security policy of the embedded client (hosts from settings).
std::string host_content_security_policy(const HostSettings& settings);

}  // namespace veridraft::host
