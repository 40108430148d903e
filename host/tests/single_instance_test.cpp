#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QUuid>

#include "instance/single_instance.hpp"
#include "web_page_driver.hpp"

namespace veridraft::host {
namespace {

QString unique_name() { return QStringLiteral("veridraft-test-") + QUuid::createUuid().toString(QUuid::Id128); }

std::vector<QString>& warnings() {
  static std::vector<QString> lines;
  return lines;
}

TEST(SingleInstance, ASecondLaunchNotifiesTheFirstWhichIsAskedToShowItself) {
  const QString name = unique_name();
  SingleInstance first{name};
  int activations = 0;
  QObject::connect(&first, &SingleInstance::activation_requested, [&] { ++activations; });
  ASSERT_EQ(first.start(), SingleInstance::Role::primary);

  // The second launch blocks while it waits for the answer, so it runs on its own thread here as it
  // would in its own process.
  std::optional<SingleInstance::Role> second_role;
  std::thread second{[&] {
    SingleInstance second_instance{name};
    second_role = second_instance.start();
  }};
  EXPECT_TRUE(testing::wait_until([&] { return activations == 1; }));
  second.join();
  EXPECT_EQ(second_role, SingleInstance::Role::notified);

  // After a release (restart into an update) the next launch is the primary again.
  first.release();
  SingleInstance next{name};
  EXPECT_EQ(next.start(), SingleInstance::Role::primary);
}

TEST(SingleInstance, AnInstanceThatDoesNotAnswerIsLoggedAndTheLaunchContinues) {
  const QString name = unique_name();
  QLocalServer deaf;  // accepts and never answers
  ASSERT_TRUE(deaf.listen(name));
  warnings().clear();
  const auto previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings().push_back(text); });
  SingleInstance launch{name};
  const auto role = launch.start(std::chrono::milliseconds{300});
  qInstallMessageHandler(previous);
  EXPECT_EQ(role, SingleInstance::Role::primary);
  ASSERT_FALSE(warnings().empty());
  EXPECT_TRUE(warnings().front().startsWith(QStringLiteral("single_instance failed to notify - launching normally: ")))
      << warnings().front().toStdString();
  // The deaf instance keeps its name.
  EXPECT_TRUE(deaf.isListening());
}

TEST(SingleInstance, AStaleSocketOfACrashedInstanceDoesNotBlockTheLaunch) {
  const QString name = unique_name();
  {
    // A socket file with nobody behind it, as a crash leaves on Linux.
    QLocalServer crashed;
    crashed.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(crashed.listen(name));
    const QString file = crashed.fullServerName();
    crashed.close();
    QFile{file}.open(QIODevice::WriteOnly);
  }
  SingleInstance launch{name};
  EXPECT_EQ(launch.start(std::chrono::milliseconds{300}), SingleInstance::Role::primary);
  std::optional<SingleInstance::Role> later_role;
  std::thread thread{[&] {
    SingleInstance later{name};
    later_role = later.start();
  }};
  testing::wait_until([&] { return later_role.has_value(); });
  thread.join();
  EXPECT_EQ(later_role, SingleInstance::Role::notified);
}

}  // namespace
}  // namespace veridraft::host
