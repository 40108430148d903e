/*
 * Builds the host's settings from command-line flags, VERIDRAFT_* environment variables and an
 * optional key = value file named by --config or VERIDRAFT_CONFIG. The options table drives it
 * all: each row registers a flag and, through its pointer-to-member, names the HostSettings field
 * it fills, so one new row adds a setting to the flags, the environment and the file at once.
 * parse_host_settings checks the file's keys against the table, layers the three sources field by
 * field, checks the addresses and then calls resolved to fill defaults. client_settings_json and
 * host_content_security_policy derive what the page and its policy receive from the finished
 * settings.
 */
#include "app/host_settings.hpp"

#include <QCommandLineParser>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTextStream>
#include <QUrl>

#include <algorithm>
#include <map>

#include "http/content_security_policy.hpp"

namespace veridraft::host {
namespace {

// One settable value: its flag name, which is also its key in the settings file, its environment
// variable, its help text and the HostSettings member it writes.
struct Option {
  const char* name;
  const char* env;
  const char* help;
  QString HostSettings::*field;
};

// A field that no flag, variable or file line sets keeps its HostSettings default.
const Option options[] = {
    {"backend-url", "VERIDRAFT_BACKEND_URL", "Address of veridraft-server (the backend)", &HostSettings::backend_url},
    {"publishable-key", "VERIDRAFT_PUBLISHABLE_KEY", "The backend's publishable key", &HostSettings::publishable_key},
    {"web-origin", "VERIDRAFT_WEB_ORIGIN", "Public web origin (AI proxy, version manifest, help)",
     &HostSettings::web_origin},
    {"update-endpoint", "VERIDRAFT_UPDATE_ENDPOINT", "Update manifest address (…/releases/beta/latest.json)",
     &HostSettings::update_endpoint},
    {"update-public-key", "VERIDRAFT_UPDATE_PUBLIC_KEY", "minisign public key that signs releases",
     &HostSettings::update_public_key},
    {"windows-install-mode", "VERIDRAFT_WINDOWS_INSTALL_MODE", "Windows installer mode",
     &HostSettings::windows_install_mode},
    {"install-path", "VERIDRAFT_INSTALL_PATH", "File an update replaces and a restart runs (default: this program)",
     &HostSettings::install_path},
    {"dev-server", "VERIDRAFT_DEV_SERVER", "Load the client from this development server",
     &HostSettings::dev_server_url},
    {"capability-report", "VERIDRAFT_CAPABILITY_REPORT",
     "\"on\": write the storage and rendering capability report into the app's data folder at start",
     &HostSettings::capability_report},
};

// Blank lines are skipped and keys have '_' turned into '-', so "backend_url" and "backend-url"
// name the same setting. A later line with the same key overwrites an earlier one.
Result<std::map<QString, QString>> read_settings_file(const QString& path) {
  QFile file{path};
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    return Failure{QStringLiteral("cannot read the settings file %1: %2").arg(path, file.errorString())};
  }
  std::map<QString, QString> values;
  QTextStream in{&file};
  int line_number = 0;
  while (!in.atEnd()) {
    ++line_number;
    // Everything from the first '#' on is dropped, so a value cannot hold '#', even inside quotes.
    const QString line = in.readLine().section(QLatin1Char('#'), 0, 0).trimmed();
    if (line.isEmpty()) continue;
    const auto equals = line.indexOf(QLatin1Char('='));
    // equals is -1 when there is no '=' and 0 for an empty key such as "= x"; both fail.
    if (equals <= 0) return Failure{QStringLiteral("%1:%2: expected key = value").arg(path).arg(line_number)};
    QString value = line.mid(equals + 1).trimmed();
    // One pair of surrounding quotes is stripped: `key = "a b"` gives `a b`. The size check keeps
    // a lone `"` as it is.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) {
      value = value.mid(1, value.size() - 2);
    }
    values[line.left(equals).trimmed().replace(QLatin1Char('_'), QLatin1Char('-'))] = value;
  }
  return values;
}

std::string origin_of(const QString& url) {
  return QUrl{url}.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString().toStdString();
}

}  // namespace

// parser.process prints and exits for --help and --version, so those never reach the code below.
Result<HostSettings> parse_host_settings(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Veridraft(베리드래프트) — Korean AEC PDF markup platform"));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption config{QStringLiteral("config"), QStringLiteral("Settings file (key = value lines)"),
                                  QStringLiteral("file")};
  parser.addOption(config);
  for (const auto& option : options) {
    parser.addOption({QString::fromLatin1(option.name), QString::fromLatin1(option.help), QStringLiteral("value")});
  }
  parser.process(arguments);

  HostSettings settings;
  const auto environment = QProcessEnvironment::systemEnvironment();
  std::map<QString, QString> file_values;
  // --config wins over VERIDRAFT_CONFIG; with neither, no file is read.
  const QString config_path =
      parser.isSet(config) ? parser.value(config) : environment.value(QStringLiteral("VERIDRAFT_CONFIG"));
  if (!config_path.isEmpty()) {
    auto read = read_settings_file(config_path);
    if (!read.ok()) return Failure{read.error()};
    file_values = std::move(read).value();
    // Every file key must name an option, so a misspelt key stops the start instead of being
    // ignored; "config" itself is not in the table and is rejected in a file.
    for (const auto& [key, value] : file_values) {
      const bool known = std::any_of(std::begin(options), std::end(options),
                                     [&](const Option& option) { return key == QLatin1String(option.name); });
      if (!known) return Failure{QStringLiteral("%1: unknown setting \"%2\"").arg(config_path, key)};
    }
  }
  // For each field a flag wins, then the environment variable (even one set to empty, since
  // contains() is what is tested), then the file.
  for (const auto& option : options) {
    const QString name = QString::fromLatin1(option.name);
    if (parser.isSet(name)) {
      settings.*option.field = parser.value(name);
    } else if (environment.contains(QString::fromLatin1(option.env))) {
      settings.*option.field = environment.value(QString::fromLatin1(option.env));
    } else if (const auto found = file_values.find(name); found != file_values.end()) {
      settings.*option.field = found->second;
    }
  }
  // Empty addresses are skipped. resolved later fills web_origin and update_endpoint from
  // backend_url, which has passed this check whenever it is set.
  for (const QString* url :
       {&settings.backend_url, &settings.web_origin, &settings.update_endpoint, &settings.dev_server_url}) {
    if (url->isEmpty()) continue;
    const QUrl parsed{*url, QUrl::StrictMode};
    if (!parsed.isValid() || (parsed.scheme() != QLatin1String("http") && parsed.scheme() != QLatin1String("https"))) {
      return Failure{QStringLiteral("not an http(s) address: %1").arg(*url)};
    }
  }
  // The development server gets the bridge (and so the user's picked files): only a local one.
  if (!settings.dev_server_url.isEmpty()) {
    const QString host = QUrl{settings.dev_server_url}.host();
    if (host != QLatin1String("localhost") && host != QLatin1String("127.0.0.1") && host != QLatin1String("::1")) {
      return Failure{
          QStringLiteral("--dev-server must be on this machine (localhost): %1").arg(settings.dev_server_url)};
    }
  }
  return resolved(std::move(settings));
}

HostSettings resolved(HostSettings settings) {
  while (settings.backend_url.endsWith(QLatin1Char('/'))) settings.backend_url.chop(1);
  if (settings.web_origin.isEmpty()) settings.web_origin = settings.backend_url;
  while (settings.web_origin.endsWith(QLatin1Char('/'))) settings.web_origin.chop(1);
  if (settings.update_endpoint.isEmpty()) {
    settings.update_endpoint = settings.web_origin + QStringLiteral("/releases/beta/latest.json");
  }
  return settings;
}

// capabilityReport is added only for exactly "on"; any other value, "ON" included, leaves the key
// out.
QByteArray client_settings_json(const HostSettings& settings) {
  QJsonObject json{{QStringLiteral("backendUrl"), settings.backend_url},
                   {QStringLiteral("publishableKey"), settings.publishable_key},
                   {QStringLiteral("webOrigin"), settings.web_origin}};
  if (settings.capability_report == QLatin1String("on")) json[QStringLiteral("capabilityReport")] = true;
  return QJsonDocument{json}.toJson(QJsonDocument::Compact);
}

// The backend's origin, its websocket form and the web origin go into the policy; paths are
// dropped by origin_of.
std::string host_content_security_policy(const HostSettings& settings) {
  const std::string backend = origin_of(settings.backend_url);
  return http::content_security_policy({backend, http::websocket_origin(backend), origin_of(settings.web_origin)});
}

}  // namespace veridraft::host
