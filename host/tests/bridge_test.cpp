/*
 * Drives DesktopBridge through a real AppPage loaded from the asset scheme. Each call goes through
 * window.veridraftDesktop.invoke from page script, and the test reads the ok, value and error
 * fields of the answer. One Suite, built once per test suite, holds the page and all it depends
 * on, so tests share the page, the scripted dialogs, the temporary folder and the release server,
 * and what one test leaves behind is visible to later ones. File access follows the dialogs: a
 * path chosen to open can be read, a path chosen to save can be written and read, and any other
 * path is refused. The update test serves a signed release from a loopback server and follows it
 * through check, download, install and restart.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWebEngineProfile>

#include <deque>

#include "app/app_page.hpp"
#include "assets/asset_scheme.hpp"
#include "assets/asset_server.hpp"
#include "bridge/desktop_bridge.hpp"
#include "bridge/file_dialogs.hpp"
#include "release_server.hpp"
#include "signing_key.hpp"
#include "web_page_driver.hpp"

namespace veridraft::host {
namespace {

// The user's answers to the dialogs, given in advance; records what each dialog was asked.
class ScriptedDialogs : public FileDialogs {
 public:
  // Records the filters and the multiple flag, then answers with the next queued path as a
  // one-item list, or with an empty list when that answer is nullopt or the queue is empty.
  QStringList open_files(const std::vector<FileFilter>& filters, bool multiple) override {
    asked_filters = filters;
    asked_multiple = multiple;
    return next(open_answers).has_value() ? QStringList{*last} : QStringList{};
  }
  // Records the suggested name and returns the next queued answer, where nullopt stands for a
  // cancelled dialog.
  std::optional<QString> save_file(const QString& default_name) override {
    asked_default_name = default_name;
    return next(save_answers);
  }

  // Answers are used front first, one per dialog call; tests fill these before invoking.
  std::deque<std::optional<QString>> open_answers;
  std::deque<std::optional<QString>> save_answers;
  std::vector<FileFilter> asked_filters;
  // Starts true, so a test that reads false knows the bridge passed the flag down.
  bool asked_multiple = true;
  QString asked_default_name;

 private:
  // Takes the front answer, or nullopt when none is left, and keeps it in last so open_files can
  // read the value after checking it.
  std::optional<QString> next(std::deque<std::optional<QString>>& answers) {
    last = answers.empty() ? std::nullopt : answers.front();
    if (!answers.empty()) answers.pop_front();
    return last;
  }
  std::optional<QString> last;
};

// 30000 bytes ("new build " is 10 bytes, repeated 3000 times); the download test expects
// contentLength and the summed chunk lengths to equal this size.
const QByteArray kRelease = QByteArray{"new build "}.repeated(3000);

// One page with the bridge for the whole suite: the page and Chromium start once.
class Bridge : public ::testing::Test {
 protected:
  // Builds the Suite once before the first test; TearDownTestSuite frees it after the last.
  static void SetUpTestSuite() { suite = std::make_unique<Suite>(); }
  static void TearDownTestSuite() { suite.reset(); }

  struct Suite {
    // Members are built in declaration order, so the folder, key and release server exist before
    // the updater reads them, and the dialogs, updater and restart counter exist before the
    // bridge. The updater gets the latest.json address on the release server, the key's public
    // setting, a current version of 0.1.0, and the file the install step writes, which the update
    // test reads back.
    Suite()
        : server{embedded_assets(), "default-src 'self'"},
          handler{server},
          updater{{releases.url(QStringLiteral("/releases/beta/latest.json")), key.public_key_setting(),
                   QStringLiteral("0.1.0"), folder.filePath(QStringLiteral("installed"))}},
          bridge{dialogs, updater, [this] { ++restarts; }} {
      // The scheme handler must be in place before the page loads anything from the asset scheme.
      profile.installUrlSchemeHandler(kAssetScheme, &handler);
      // The page gets the bridge and a settings JSON, whose backendUrl the first test reads back
      // from the page.
      page =
          std::make_unique<AppPage>(&profile, bridge, R"({"backendUrl":"http://127.0.0.1:8080"})", asset_entry_url());
      // Waits until the fixture's script has run, so every test starts on a loaded page.
      EXPECT_TRUE(testing::load(*page, asset_entry_url()));
      EXPECT_TRUE(testing::wait_until(
          [&] { return testing::evaluate(*page, QStringLiteral("window.fixtureLoaded === true")).toBool(); }));
    }
    // Drops the page before the profile, bridge and handler it uses are destroyed.
    ~Suite() { page.reset(); }

    QTemporaryDir folder;
    testing::SigningKey key;
    testing::ReleaseServer releases;
    AssetServer server;
    AssetSchemeHandler handler;
    QWebEngineProfile profile;
    ScriptedDialogs dialogs;
    Updater updater;
    // Counted by the bridge's restart callback; the update test waits for it to reach 1.
    int restarts = 0;
    DesktopBridge bridge;
    std::unique_ptr<AppPage> page;
  };
  // inline lets the static be defined inside the class; it is null outside the suite's lifetime.
  static inline std::unique_ptr<Suite> suite;

  // Runs invoke in the page and waits through settle for its promise. args_json is pasted in as
  // JavaScript source, so object literals with unquoted keys work. The answer holds ok plus either
  // value or error.
  QJsonObject invoke(const QString& command, const QString& args_json = QStringLiteral("{}")) {
    return testing::settle(*suite->page,
                           QStringLiteral("window.veridraftDesktop.invoke('%1', %2)").arg(command, args_json))
        .toObject();
  }
  // A path in the suite's temporary folder, which lasts across tests.
  QString path(const QString& name) const { return suite->folder.filePath(name); }
};

TEST_F(Bridge, IsPresentBeforeThePageScriptsRunWithTheStartSettings) {
  // bridgeAtStart is read from the page and must be true, showing the bridge was present when the
  // page's scripts started; settings carries the JSON given to AppPage.
  EXPECT_TRUE(testing::evaluate(*suite->page, QStringLiteral("window.bridgeAtStart")).toBool());
  EXPECT_EQ(testing::evaluate(*suite->page, QStringLiteral("window.veridraftDesktop.settings.backendUrl")).toString(),
            QStringLiteral("http://127.0.0.1:8080"));
}

TEST_F(Bridge, ThePageFetchesItsOwnFilesFromTheScheme) {
  // The page's count of fetched bytes must equal the size of the wasm fixture on disk.
  ASSERT_TRUE(testing::wait_until(
      [] { return testing::evaluate(*suite->page, QStringLiteral("window.fetchedBytes > 0")).toBool(); }));
  QFile wasm{QStringLiteral(VERIDRAFT_FIXTURE_SITE "/assets/engine-x.wasm")};
  ASSERT_TRUE(wasm.open(QIODevice::ReadOnly));
  EXPECT_EQ(testing::evaluate(*suite->page, QStringLiteral("window.fetchedBytes")).toInt(), wasm.size());
}

// The client mirrors its routes in the address and keeps its session in the page's storage: the
// scheme must be an origin of its own, not a "local" one whose path cannot change.
TEST_F(Bridge, ThePageIsAnOriginWhoseAddressAndStorageTheClientMayUse) {
  // pushState changes the address without a load; replaceState then sets it back to '/', so the
  // shared page is at the root again for later tests.
  const QString script = QStringLiteral(
      "(() => { history.pushState(null, '', '/projects/abc'); const pushed = location.href;"
      " history.replaceState(null, '', '/'); localStorage.setItem('veridraft.probe', '1');"
      " return [pushed, location.href, location.origin, localStorage.getItem('veridraft.probe'), "
      "isSecureContext].join(' '); })()");
  EXPECT_EQ(testing::evaluate(*suite->page, script).toString(),
            QStringLiteral("veridraft://app/projects/abc veridraft://app/ veridraft://app 1 true"));
}

TEST_F(Bridge, OpenDialogAsksForPdfAndItsPathCanBeReadButNotWritten) {
  {
    QFile file{path(QStringLiteral("plan.pdf"))};
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.7 plan");
  }
  // The first answer serves this dialog_open; the nullopt is left for the cancelled call at the
  // end.
  suite->dialogs.open_answers = {path(QStringLiteral("plan.pdf")), std::nullopt};
  // Filters arrive as a name plus extensions; with multiple false the value is a single path
  // string.
  const auto opened = invoke(QStringLiteral("dialog_open"),
                             QStringLiteral("{filters: [{name: 'PDF', extensions: ['pdf']}], multiple: false}"));
  ASSERT_TRUE(opened[QStringLiteral("ok")].toBool()) << opened[QStringLiteral("error")].toString().toStdString();
  EXPECT_EQ(opened[QStringLiteral("value")].toString(), path(QStringLiteral("plan.pdf")));
  ASSERT_EQ(suite->dialogs.asked_filters.size(), 1u);
  EXPECT_EQ(suite->dialogs.asked_filters[0].name, QStringLiteral("PDF"));
  EXPECT_EQ(suite->dialogs.asked_filters[0].extensions, QStringList{QStringLiteral("pdf")});
  EXPECT_FALSE(suite->dialogs.asked_multiple);

  // A path chosen in the open dialog may be read, and its body comes back as base64.
  const auto read = invoke(QStringLiteral("file_read"),
                           QStringLiteral("{path: '%1'}").arg(opened[QStringLiteral("value")].toString()));
  ASSERT_TRUE(read[QStringLiteral("ok")].toBool());
  EXPECT_EQ(QByteArray::fromBase64(read[QStringLiteral("value")].toString().toLatin1()), "%PDF-1.7 plan");

  // Writing to the same path is refused, since it was only chosen for opening.
  const auto write = invoke(QStringLiteral("file_write"),
                            QStringLiteral("{path: '%1', base64: 'eA=='}").arg(path(QStringLiteral("plan.pdf"))));
  EXPECT_FALSE(write[QStringLiteral("ok")].toBool());

  // A cancelled dialog still answers ok, with a null value.
  const auto cancelled = invoke(QStringLiteral("dialog_open"), QStringLiteral("{filters: [], multiple: false}"));
  ASSERT_TRUE(cancelled[QStringLiteral("ok")].toBool());
  EXPECT_TRUE(cancelled[QStringLiteral("value")].isNull());
}

TEST_F(Bridge, SaveDialogPathIsWrittenAndReadBack) {
  // A non-ASCII file name checks that the path passes through JavaScript and back unchanged.
  suite->dialogs.save_answers = {path(QStringLiteral("물량산출.pdf"))};
  const auto saved = invoke(QStringLiteral("dialog_save"), QStringLiteral("{defaultPath: '물량산출.pdf'}"));
  ASSERT_TRUE(saved[QStringLiteral("ok")].toBool());
  EXPECT_EQ(suite->dialogs.asked_default_name, QStringLiteral("물량산출.pdf"));
  const QString chosen = saved[QStringLiteral("value")].toString();
  EXPECT_EQ(chosen, path(QStringLiteral("물량산출.pdf")));

  // The explicit length 19 keeps the NUL and 0xff bytes, which a C-string constructor would cut
  // off at the NUL; they check that base64 carries binary data intact.
  const QByteArray bytes{"%PDF binary \0\xff tail", 19};
  // A path chosen in the save dialog may be written.
  const auto write =
      invoke(QStringLiteral("file_write"),
             QStringLiteral("{path: '%1', base64: '%2'}").arg(chosen, QString::fromLatin1(bytes.toBase64())));
  ASSERT_TRUE(write[QStringLiteral("ok")].toBool()) << write[QStringLiteral("error")].toString().toStdString();
  QFile file{chosen};
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), bytes);

  // The saved path may also be read back.
  const auto read = invoke(QStringLiteral("file_read"), QStringLiteral("{path: '%1'}").arg(chosen));
  ASSERT_TRUE(read[QStringLiteral("ok")].toBool());
  EXPECT_EQ(QByteArray::fromBase64(read[QStringLiteral("value")].toString().toLatin1()), bytes);
}

TEST_F(Bridge, PathsNeverPickedAreRefusedWithAMessage) {
  struct Case {
    const char* command;
    QString args;
  };
  // Never offered by any dialog, so every access to it must fail.
  const QString outside = path(QStringLiteral("secret.txt"));
  // The cases cover a system file, an unpicked file in the test folder for both read and write, a
  // path that climbs out of the folder with .., and a call with no path at all.
  const Case cases[] = {
      {"file_read", QStringLiteral("{path: '/etc/passwd'}")},
      {"file_read", QStringLiteral("{path: '%1'}").arg(outside)},
      {"file_write", QStringLiteral("{path: '%1', base64: 'eA=='}").arg(outside)},
      {"file_write", QStringLiteral("{path: '%1/../secret.txt', base64: 'eA=='}").arg(suite->folder.path())},
      {"file_read", QStringLiteral("{}")},
  };
  for (const auto& c : cases) {
    const auto answer = invoke(QString::fromLatin1(c.command), c.args);
    EXPECT_FALSE(answer[QStringLiteral("ok")].toBool()) << c.command << " " << c.args.toStdString();
    // Each refusal must carry the bridge's fixed Korean phrase, not just ok=false.
    EXPECT_TRUE(answer[QStringLiteral("error")].toString().contains(QStringLiteral("선택하지 않은")))
        << c.args.toStdString();
  }
  // The refused writes must not have created the file.
  EXPECT_FALSE(QFile::exists(outside));
  // A command the bridge does not know is answered with ok=false as well.
  const auto unknown = invoke(QStringLiteral("shell_exec"));
  EXPECT_FALSE(unknown[QStringLiteral("ok")].toBool());
}

TEST_F(Bridge, UpdateDownloadReportsStartedAndProgressThenInstallsAndRestarts) {
  // The body goes next to latest.json, whose url field names it by the bare file name.
  suite->releases.put(QStringLiteral("/releases/beta/veridraft"), kRelease);
  // The signature field carries the whole signature file, base64-encoded. It is signed over the
  // BLAKE2b digest, the default, with a trusted comment naming the version and the file.
  suite->releases.put(
      QStringLiteral("/releases/beta/latest.json"),
      QStringLiteral(
          R"({"version":"2.0.0","notes":"새 기능","url":"veridraft","signature":"%1","pub_date":"2026-12-16T00:00:00Z"})")
          .arg(QString::fromLatin1(suite->key.signature_file(kRelease, QStringLiteral("version:2.0.0 file:veridraft"))
                                       .toLatin1()
                                       .toBase64()))
          .toUtf8());
  // update_check reports the offered version, with the notes under body.
  const auto checked = invoke(QStringLiteral("update_check"));
  ASSERT_TRUE(checked[QStringLiteral("ok")].toBool()) << checked[QStringLiteral("error")].toString().toStdString();
  EXPECT_EQ(checked[QStringLiteral("value")].toObject(),
            (QJsonObject{{QStringLiteral("version"), QStringLiteral("2.0.0")},
                         {QStringLiteral("body"), QStringLiteral("새 기능")}}));

  // Passes a callback as the third argument to collect each download event in order, and resolves
  // with that list once the download is done.
  const auto downloaded =
      testing::settle(*suite->page,
                      QStringLiteral("(() => { const events = []; return "
                                     "window.veridraftDesktop.invoke('update_download', {}, (e) => events.push(e))"
                                     ".then(() => events); })()"))
          .toObject();
  ASSERT_TRUE(downloaded[QStringLiteral("ok")].toBool())
      << downloaded[QStringLiteral("error")].toString().toStdString();
  const QJsonArray events = downloaded[QStringLiteral("value")].toArray();
  // At least Started, one Progress and Finished.
  ASSERT_GE(events.size(), 3);
  EXPECT_EQ(events.first().toObject()[QStringLiteral("event")].toString(), QStringLiteral("Started"));
  EXPECT_EQ(events.first().toObject()[QStringLiteral("data")].toObject()[QStringLiteral("contentLength")].toInt(),
            kRelease.size());
  // The chunkLength of every Progress event must add up to the full 30000 bytes.
  qint64 received = 0;
  for (const auto& event : events) {
    if (event.toObject()[QStringLiteral("event")].toString() == QLatin1String("Progress")) {
      received += event.toObject()[QStringLiteral("data")].toObject()[QStringLiteral("chunkLength")].toInt();
    }
  }
  EXPECT_EQ(received, kRelease.size());
  EXPECT_EQ(events.last().toObject()[QStringLiteral("event")].toString(), QStringLiteral("Finished"));

  // update_install writes the downloaded bytes to the install path given to the updater.
  ASSERT_TRUE(invoke(QStringLiteral("update_install"))[QStringLiteral("ok")].toBool());
  QFile installed{path(QStringLiteral("installed"))};
  ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
  EXPECT_EQ(installed.readAll(), kRelease);
  // process_restart reaches the bridge's callback; the wait gives the callback time to run after
  // the answer has come back.
  ASSERT_TRUE(invoke(QStringLiteral("process_restart"))[QStringLiteral("ok")].toBool());
  EXPECT_TRUE(testing::wait_until([] { return suite->restarts == 1; }));
}

}  // namespace
}  // namespace veridraft::host
