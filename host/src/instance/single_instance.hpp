#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <chrono>

namespace veridraft::host {

// One running program per user: a later launch tells the running one to show itself and exits.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Role {
    primary,   // no other instance answered: this one runs and listens
    notified,  // the running instance was told; this process should exit
  };

  // `name` identifies the program and user (see default_instance_name()).
  explicit SingleInstance(QString name, QObject* parent = nullptr);

  // Tries to notify a running instance. When one exists but cannot be told, logs
  // "single_instance failed to notify - launching normally: <error>" and becomes primary. The wait is
  // generous: an instance that is itself still starting answers only once its event loop runs.
  Role start(std::chrono::milliseconds timeout = std::chrono::seconds{10});

  // Stops listening (before a restart, so the new process becomes the primary).
  void release();

 signals:
  // Another launch asked this instance to show its window.
  void activation_requested();

 private:
  void listen(bool clear_stale);

  QString name_;
  QLocalServer server_;
};

// "veridraft-<user>" : one instance per user and machine.
QString default_instance_name();

}  // namespace veridraft::host
