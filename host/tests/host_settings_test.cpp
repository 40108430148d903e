/*
 * Checks parse_host_settings on command-line flags, the environment and a config file,
 * client_settings_json on the result, and host_content_security_policy on resolved settings. Tests
 * that touch the environment unset their variable, so it cannot leak into other tests.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "app/host_settings.hpp"

namespace veridraft::host {
namespace {

// The first list item stands for the program name, as in argv, so the flags start at the second
// item.
Result<HostSettings> parse(QStringList flags) {
  flags.prepend(QStringLiteral("veridraft"));
  return parse_host_settings(flags);
}

TEST(HostSettings, DefaultsPointAtALocalServer) {
  // Cleared so that a value set outside the test cannot replace the default.
  qunsetenv("VERIDRAFT_BACKEND_URL");
  const auto settings = parse({});
  ASSERT_TRUE(settings.ok());
  EXPECT_EQ(settings.value().backend_url, QStringLiteral("http://127.0.0.1:8080"));
  EXPECT_EQ(settings.value().web_origin, QStringLiteral("http://127.0.0.1:8080"));
  EXPECT_EQ(settings.value().update_endpoint, QStringLiteral("http://127.0.0.1:8080/releases/beta/latest.json"));
}

TEST(HostSettings, FlagsBeatTheEnvironmentWhichBeatsTheFile) {
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("veridraft.conf"));
  {
    QFile out{file};
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The file mixes underscore and dash key spellings, a comment line and a quoted value, all of
    // which the parser must accept.
    out.write(
        "# desktop settings\nbackend_url = https://file.example\npublishable-key = \"pk-file\"\n"
        "web-origin = https://www.file.example\n");
  }
  qputenv("VERIDRAFT_PUBLISHABLE_KEY", "pk-env");
  const auto settings = parse(
      {QStringLiteral("--config"), file, QStringLiteral("--backend-url"), QStringLiteral("https://flag.example/")});
  // Unset right after parsing, so the variable stays out of later tests.
  qunsetenv("VERIDRAFT_PUBLISHABLE_KEY");
  ASSERT_TRUE(settings.ok()) << settings.error().toStdString();
  EXPECT_EQ(settings.value().backend_url, QStringLiteral("https://flag.example"));
  // The environment wins over the file's pk-file.
  EXPECT_EQ(settings.value().publishable_key, QStringLiteral("pk-env"));
  // Only the file sets it, so its value stands.
  EXPECT_EQ(settings.value().web_origin, QStringLiteral("https://www.file.example"));
  EXPECT_EQ(QJsonDocument::fromJson(client_settings_json(settings.value())).object(),
            (QJsonObject{{QStringLiteral("backendUrl"), QStringLiteral("https://flag.example")},
                         {QStringLiteral("publishableKey"), QStringLiteral("pk-env")},
                         {QStringLiteral("webOrigin"), QStringLiteral("https://www.file.example")}}));
}

TEST(HostSettings, BadInputIsRefusedWithAMessage) {
  // A file URL is refused as a backend, a config file that does not exist is an error rather than
  // being skipped, and a dev server is accepted only on loopback.
  EXPECT_FALSE(parse({QStringLiteral("--backend-url"), QStringLiteral("file:///etc")}).ok());
  EXPECT_FALSE(parse({QStringLiteral("--config"), QStringLiteral("/nonexistent/veridraft.conf")}).ok());
  EXPECT_FALSE(parse({QStringLiteral("--dev-server"), QStringLiteral("http://dev.example.com:5173")}).ok());
  EXPECT_TRUE(parse({QStringLiteral("--dev-server"), QStringLiteral("http://127.0.0.1:5173")}).ok());
}

TEST(HostSettings, ThePolicyNamesTheBackendItsRealtimeAndTheWebOrigin) {
  HostSettings settings;
  settings.backend_url = QStringLiteral("https://api.veridraft.test/");
  settings.web_origin = QStringLiteral("https://veridraft.test");
  // The backend's trailing slash is dropped, the backend appears both as https and as wss, and the
  // web origin follows in connect-src.
  EXPECT_EQ(host_content_security_policy(resolved(settings)),
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
            "img-src 'self' data: blob:; font-src 'self'; connect-src 'self' https://api.veridraft.test "
            "wss://api.veridraft.test https://veridraft.test; worker-src 'self' blob:; object-src 'none'; "
            "base-uri 'self'; frame-ancestors 'none'");
}

}  // namespace
}  // namespace veridraft::host
