#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <functional>

#include "app/result.hpp"
#include "bridge/file_dialogs.hpp"
#include "bridge/picked_files.hpp"
#include "update/updater.hpp"

namespace veridraft::host {

// The object the page reaches over QWebChannel ("veridraftHost"). The injected script turns its
// calls into window.veridraftDesktop.invoke(command, args, onEvent) promises: each call carries an
// id, and the answer comes back through `replied` (and `progressed` for update_download events).
// Arguments and results travel as JSON text. UI thread only.
class DesktopBridge : public QObject {
  Q_OBJECT
 public:
  DesktopBridge(FileDialogs& dialogs, Updater& updater, std::function<void()> restart, QObject* parent = nullptr);

  Q_INVOKABLE void invoke(int id, const QString& command, const QString& args_json);

 signals:
  // `payload_json` is the result (ok) or the error message as a JSON string (not ok).
  void replied(int id, bool ok, const QString& payload_json);
  void progressed(int id, const QString& event, const QString& data_json);

 private:
  void run(int id, const QString& command, const QJsonObject& args);
  void answer(int id, const Result<QJsonValue>& result);

  Result<QJsonValue> dialog_open(const QJsonObject& args);
  Result<QJsonValue> dialog_save(const QJsonObject& args);
  Result<QJsonValue> file_read(const QJsonObject& args);
  Result<QJsonValue> file_write(const QJsonObject& args);
  Result<QJsonValue> capability_report_write(const QJsonObject& args);

  FileDialogs& dialogs_;
  Updater& updater_;
  std::function<void()> restart_;
  PickedFiles picked_;
};

}  // namespace veridraft::host
