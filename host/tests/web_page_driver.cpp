/*
 * Drives a QWebEnginePage synchronously from tests by pumping the Qt event loop. wait_until polls
 * a condition; load, evaluate and settle each start an asynchronous page call, store its callback
 * result in a local optional and wait for it. settle runs the promise in the page, parks its JSON
 * outcome in a global slot and polls that slot through evaluate.
 */
#include "web_page_driver.hpp"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

namespace veridraft::host::testing {

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  QDeadlineTimer deadline{timeout};
  while (!done()) {
    if (deadline.hasExpired()) return false;
    // Delivers pending events for up to 20 ms and then sleeps 2 ms; the condition is tested before
    // the deadline, so one already true returns true even with a zero timeout.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

bool load(QWebEnginePage& page, const QUrl& url) {
  std::optional<bool> finished;
  const auto connection = QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool ok) { finished = ok; });
  page.load(url);
  wait_until([&] { return finished.has_value(); });
  // Disconnects so a later loadFinished cannot write into this call's vanished local; a timeout
  // reports false.
  QObject::disconnect(connection);
  return finished.value_or(false);
}

QVariant evaluate(QWebEnginePage& page, const QString& expression) {
  std::optional<QVariant> result;
  page.runJavaScript(expression, [&](const QVariant& value) { result = value; });
  wait_until([&] { return result.has_value(); });
  // A timed-out script yields an invalid QVariant.
  return result.value_or(QVariant{});
}

QJsonValue settle(QWebEnginePage& page, const QString& promise_expression) {
  // Each call uses a new global, such as window.__settled2 on the second call, so a late result of
  // an earlier call cannot be read as this one's.
  static int counter = 0;
  const QString slot = QStringLiteral("window.__settled%1").arg(++counter);
  // The trailing 0 makes the evaluated statement return a plain number instead of the promise;
  // undefined becomes null so the JSON always has a value field.
  evaluate(page,
           QStringLiteral("%1 = null; Promise.resolve().then(() => %2).then("
                          "(value) => { %1 = JSON.stringify({ok: true, value: value === undefined ? null : value}); },"
                          "(error) => { %1 = JSON.stringify({ok: false, error: String(error && error.message)}); }); 0")
               .arg(slot, promise_expression));
  QString text;
  wait_until([&] {
    text = evaluate(page, slot).toString();
    return !text.isEmpty();
  });
  // On timeout the text stays empty, the parse fails and an empty object is returned.
  return QJsonDocument::fromJson(text.toUtf8()).object();
}

}  // namespace veridraft::host::testing
