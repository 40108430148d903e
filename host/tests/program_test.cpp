// The built program itself: it starts, keeps one instance per user, and fails clearly on bad settings.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include "web_page_driver.hpp"

namespace veridraft::host {
namespace {

// Set at build time through VERIDRAFT_PROGRAM; SetUp skips each test when nothing exists there.
const QString kProgram = QStringLiteral(VERIDRAFT_PROGRAM);

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(kProgram)) GTEST_SKIP() << "the program is built by make build-host";
    // Starts from the runner's environment and overrides only the entries below.
    environment = QProcessEnvironment::systemEnvironment();
    // A home of its own: its own instance name and profile folder.
    environment.insert(QStringLiteral("HOME"), home.path());
    // The XDG folders also point inside the temporary home, so config, data and cache are never
    // shared with the user's own.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    // Passed through to Chromium to turn the GPU off.
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
  }
  // Stops any process still running: first terminate, then kill if it has not ended within 5
  // seconds, then one last wait so it has ended before the QProcess objects are destroyed.
  void TearDown() override {
    for (auto* process : {&first, &second}) {
      if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(5000)) process->kill();
        process->waitForFinished(5000);
      }
    }
  }

  // Output goes to files: an undrained pipe would stall the program once Chromium has filled it.
  void launch(QProcess& process, const QStringList& arguments = {}) {
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(error_file(process));
    // Every launch names a backend ahead of any extra arguments, so the settings parse unless a
    // test adds a bad one.
    process.start(kProgram,
                  QStringList{QStringLiteral("--backend-url"), QStringLiteral("http://127.0.0.1:9")} + arguments);
    ASSERT_TRUE(process.waitForStarted());
  }

  // Each process gets its own stderr file, chosen by which member it is.
  QString error_file(const QProcess& process) const {
    return home.filePath(&process == &first ? QStringLiteral("first.err") : QStringLiteral("second.err"));
  }
  QByteArray errors(const QProcess& process) const {
    QFile file{error_file(process)};
    // A file that cannot be opened reads as empty, so a process that never wrote gives no errors.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray{};
  }

  // Connects to the local server the running program is expected to hold: veridraft- followed by
  // the first 16 hex digits (8 bytes) of SHA-256 over the home path, so each home has its own
  // instance.
  bool instance_listening() const {
    const QByteArray home_path = home.path().toUtf8();
    QLocalSocket probe;
    probe.connectToServer(
        QStringLiteral("veridraft-") +
            QString::fromLatin1(QCryptographicHash::hash(home_path, QCryptographicHash::Sha256).toHex().left(16)),
        QIODevice::ReadOnly);
    // A short timeout, since the caller polls.
    return probe.waitForConnected(200);
  }

  QTemporaryDir home;
  QProcessEnvironment environment;
  QProcess first;
  QProcess second;
};

TEST_F(Program, ASecondLaunchHandsOverToTheRunningProgramAndExits) {
  launch(first);
  // Polls for up to 30 seconds until the first program is listening; on failure it prints that
  // program's stderr.
  ASSERT_TRUE(testing::wait_until([&] { return instance_listening(); }, std::chrono::seconds{30}))
      << errors(first).toStdString();
  launch(second);
  // The second launch must hand over and exit with 0 within 20 seconds, without logging that the
  // notify failed.
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_FALSE(errors(second).contains("failed to notify"));
  // The first instance is still up after the handover.
  EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(Program, BadSettingsEndTheStartWithTheFailureMessage) {
  // An ftp update endpoint is refused, which must end the start with a nonzero exit and the
  // failure message on stderr.
  launch(first, {QStringLiteral("--update-endpoint"), QStringLiteral("ftp://example.test/latest.json")});
  ASSERT_TRUE(first.waitForFinished(20000));
  EXPECT_NE(first.exitCode(), 0);
  EXPECT_TRUE(errors(first).contains("error while running Veridraft"));
}

}  // namespace
}  // namespace veridraft::host
