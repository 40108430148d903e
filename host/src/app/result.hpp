#pragma once

#include <QString>

#include <utility>
#include <variant>

namespace veridraft::host {

// A value or the message the user will see. The host's inner layers return these; the bridge turns
// a failure into a rejected promise carrying the message.
struct Failure {
  QString message;
};

struct Done {};

template <class T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}            // NOLINT: implicit by design
  Result(Failure failure) : state_(std::move(failure)) {}  // NOLINT: implicit by design

  bool ok() const { return std::holds_alternative<T>(state_); }
  const T& value() const& { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  const QString& error() const { return std::get<Failure>(state_).message; }

 private:
  std::variant<T, Failure> state_;
};

}  // namespace veridraft::host
