/*
 * Carries commands from the page to native code and answers them. The page calls invoke with a
 * numeric id, a command name and JSON arguments. invoke defers run to the next event-loop turn,
 * run dispatches by name, and every path ends in answer, which emits replied(id, ok, JSON text)
 * for the page to settle the matching call. Update downloads also emit progressed events under the
 * same id before their final answer. Each path picked in a dialog is recorded in picked_, and
 * file_read and file_write go through the same object.
 */
#include "bridge/desktop_bridge.hpp"

#include <QDebug>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

namespace veridraft::host {
namespace {

// Example: the string abc becomes ["abc"], and stripping the brackets leaves "abc" with its
// quotes; null gives null.
QString json_text(const QJsonValue& value) {
  // QJsonDocument holds only arrays and objects: wrap, serialise, unwrap.
  const QByteArray wrapped = QJsonDocument{QJsonArray{value}}.toJson(QJsonDocument::Compact);
  return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// Filters that are missing or not an array give no filters. An extension such as "*.pdf" is
// dropped, and a filter left with no extensions is dropped whole.
std::vector<FileFilter> filters_from(const QJsonValue& value) {
  std::vector<FileFilter> filters;
  for (const auto& item : value.toArray()) {
    FileFilter filter{item.toObject().value(QStringLiteral("name")).toString(), {}};
    for (const auto& extension : item.toObject().value(QStringLiteral("extensions")).toArray()) {
      // Extensions become dialog patterns; keep them to plain names.
      const QString text = extension.toString();
      if (!text.isEmpty() && !text.contains(QRegularExpression{QStringLiteral("[^A-Za-z0-9_-]")})) {
        filter.extensions << text;
      }
    }
    if (!filter.extensions.isEmpty()) filters.push_back(std::move(filter));
  }
  return filters;
}

}  // namespace

DesktopBridge::DesktopBridge(FileDialogs& dialogs, Updater& updater, std::function<void()> restart, QObject* parent)
    : QObject(parent), dialogs_(dialogs), updater_(updater), restart_(std::move(restart)) {}

// Arguments that fail to parse or are not an object become an empty object, so commands see
// missing fields. The lambda captures copies because run executes after invoke has returned.
void DesktopBridge::invoke(int id, const QString& command, const QString& args_json) {
  QJsonParseError error{};
  const auto document = QJsonDocument::fromJson(args_json.toUtf8(), &error);
  const QJsonObject args = document.isObject() ? document.object() : QJsonObject{};
  // Dialogs run their own event loop; leave the channel's message handler first.
  QTimer::singleShot(0, this, [this, id, command, args] { run(id, command, args); });
}

// A failure's message is sent as a JSON string text, so the page parses both outcomes the same
// way.
void DesktopBridge::answer(int id, const Result<QJsonValue>& result) {
  if (result.ok()) {
    emit replied(id, true, json_text(result.value()));
  } else {
    emit replied(id, false, json_text(result.error()));
  }
}

// Every branch returns, so only an unknown command reaches the end. The update branches answer
// later from the updater's callbacks, which capture this.
void DesktopBridge::run(int id, const QString& command, const QJsonObject& args) {
  if (command == QLatin1String("dialog_open")) return answer(id, dialog_open(args));
  if (command == QLatin1String("dialog_save")) return answer(id, dialog_save(args));
  if (command == QLatin1String("file_read")) return answer(id, file_read(args));
  if (command == QLatin1String("file_write")) return answer(id, file_write(args));
  if (command == QLatin1String("capability_report_write")) return answer(id, capability_report_write(args));
  if (command == QLatin1String("update_check")) {
    // No offer is answered with null; an offer gives its version and, under "body", its notes.
    return updater_.check([this, id](Result<std::optional<UpdateOffer>> offer) {
      if (!offer.ok()) return answer(id, Failure{offer.error()});
      if (!offer.value()) return answer(id, QJsonValue{QJsonValue::Null});
      answer(id, QJsonValue{QJsonObject{{QStringLiteral("version"), offer.value()->version},
                                        {QStringLiteral("body"), offer.value()->notes}}});
    });
  }
  if (command == QLatin1String("update_download")) {
    return updater_.download(
        [this, id](const DownloadEvent& event) {
          if (event.kind == DownloadEvent::Kind::started) {
            // A length the download did not report is sent as null; numbers go as doubles because
            // JSON numbers are doubles.
            const QJsonValue length = event.content_length ? QJsonValue{static_cast<double>(*event.content_length)}
                                                           : QJsonValue{QJsonValue::Null};
            emit progressed(id, QStringLiteral("Started"),
                            json_text(QJsonObject{{QStringLiteral("contentLength"), length}}));
          } else {
            emit progressed(
                id, QStringLiteral("Progress"),
                json_text(QJsonObject{{QStringLiteral("chunkLength"), static_cast<double>(event.chunk_length)}}));
          }
        },
        [this, id](Result<Done> done) {
          if (!done.ok()) return answer(id, Failure{done.error()});
          // The "Finished" event always comes before the final answer for the same id.
          emit progressed(id, QStringLiteral("Finished"), QStringLiteral("null"));
          answer(id, QJsonValue{QJsonValue::Null});
        });
  }
  if (command == QLatin1String("update_install")) {
    auto installed = updater_.install();
    if (!installed.ok()) return answer(id, Failure{installed.error()});
    return answer(id, QJsonValue{QJsonValue::Null});
  }
  if (command == QLatin1String("process_restart")) {
    // The answer is emitted first, and the restart is put off one event-loop turn.
    answer(id, QJsonValue{QJsonValue::Null});
    // Let the answer leave before the process goes.
    QTimer::singleShot(0, this, [this] { restart_(); });
    return;
  }
  qWarning().noquote() << "[bridge] unknown command" << command;
  // The failure message includes the command name.
  answer(id, Failure{QStringLiteral("알 수 없는 데스크톱 명령입니다: %1").arg(command)});
}

Result<QJsonValue> DesktopBridge::dialog_open(const QJsonObject& args) {
  const QStringList paths = dialogs_.open_files(filters_from(args.value(QStringLiteral("filters"))),
                                                args.value(QStringLiteral("multiple")).toBool());
  // A cancelled dialog (no paths) is answered with null, not a failure.
  if (paths.isEmpty()) return QJsonValue{QJsonValue::Null};
  for (const auto& path : paths) picked_.picked_for_reading(path);
  // Single mode answers with the first path as a string; multiple mode answers with an array.
  if (!args.value(QStringLiteral("multiple")).toBool()) return QJsonValue{paths.front()};
  return QJsonValue{QJsonArray::fromStringList(paths)};
}

Result<QJsonValue> DesktopBridge::dialog_save(const QJsonObject& args) {
  const auto path = dialogs_.save_file(args.value(QStringLiteral("defaultPath")).toString());
  if (!path) return QJsonValue{QJsonValue::Null};
  picked_.picked_for_writing(*path);
  return QJsonValue{*path};
}

Result<QJsonValue> DesktopBridge::file_read(const QJsonObject& args) {
  auto bytes = picked_.read(args.value(QStringLiteral("path")).toString());
  if (!bytes.ok()) return Failure{bytes.error()};
  // The bytes reach the page as base64 text.
  return QJsonValue{QString::fromLatin1(bytes.value().toBase64())};
}

Result<QJsonValue> DesktopBridge::file_write(const QJsonObject& args) {
  // With AbortOnBase64DecodingErrors, any invalid character fails the whole write instead of
  // writing a partial decode.
  const auto decoded = QByteArray::fromBase64Encoding(args.value(QStringLiteral("base64")).toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return Failure{QStringLiteral("저장할 내용이 올바른 base64가 아닙니다")};
  auto written = picked_.write(args.value(QStringLiteral("path")).toString(), decoded.decoded);
  if (!written.ok()) return Failure{written.error()};
  return QJsonValue{QJsonValue::Null};
}

// The report goes to one fixed file in this program's own data folder (never a path the page names,
// never a shared temporary folder); the answer is the file's path.
Result<QJsonValue> DesktopBridge::capability_report_write(const QJsonObject& args) {
  // Limit of 1,048,576 UTF-8 bytes: that many is accepted, one more is refused. A missing or empty
  // "json" is refused as well.
  constexpr qsizetype max_report_bytes = 1024 * 1024;
  const QByteArray report = args.value(QStringLiteral("json")).toString().toUtf8();
  if (report.isEmpty() || report.size() > max_report_bytes)
    return Failure{QStringLiteral("보고서 내용이 없거나 너무 큽니다")};
  // The folder is derived from the application and organisation names set in main.
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (folder.isEmpty() || !QDir{}.mkpath(folder)) return Failure{QStringLiteral("앱 데이터 폴더를 만들 수 없습니다")};
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves any earlier report as it was.
  QSaveFile file{QDir{folder}.filePath(QStringLiteral("capability-report.json"))};
  if (!file.open(QIODevice::WriteOnly) || file.write(report) != report.size() || !file.commit()) {
    return Failure{QStringLiteral("보고서를 쓸 수 없습니다: %1").arg(file.errorString())};
  }
  return QJsonValue{file.fileName()};
}

}  // namespace veridraft::host
