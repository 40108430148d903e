#pragma once

#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>

#include <chrono>
#include <functional>

namespace veridraft::host::testing {

// Runs the event loop until `done` holds or the time is up; returns `done()`.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds{20});

// Loads `url` and waits for the load to finish; returns whether it succeeded.
bool load(QWebEnginePage& page, const QUrl& url);

// The value of a script expression (synchronous: numbers, strings, booleans, JSON text).
QVariant evaluate(QWebEnginePage& page, const QString& expression);

// The outcome of a promise-returning expression: {"ok": true, "value": …} or {"ok": false,
// "error": message}.
QJsonValue settle(QWebEnginePage& page, const QString& promise_expression);

}  // namespace veridraft::host::testing
