#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace veridraft::db {

// A bound statement parameter. Values travel as text; the kind tells SQLite how to bind them
// (PostgreSQL infers the type from the statement).
struct Param {
  enum class Kind { null, text, integer, real, boolean };
  Kind kind = Kind::null;
  std::string text;

  static Param null() { return {}; }
  static Param of(std::string value) { return {Kind::text, std::move(value)}; }
  static Param of(const char* value) { return {Kind::text, value}; }
  static Param of(std::int64_t value) { return {Kind::integer, std::to_string(value)}; }
  static Param of(int value) { return of(static_cast<std::int64_t>(value)); }
  static Param of(bool value) { return {Kind::boolean, value ? "true" : "false"}; }
  static Param real(double value);
  static Param optional(const std::optional<std::string>& value) { return value ? of(*value) : null(); }
};
using Params = std::vector<Param>;

// Rows as text cells (null = SQL NULL), in column order.
struct Result {
  std::vector<std::string> columns;
  std::vector<std::vector<std::optional<std::string>>> rows;
  std::int64_t affected = 0;

  // Index of a column by name; throws std::out_of_range when absent.
  std::size_t column(std::string_view name) const;
  const std::optional<std::string>& at(std::size_t row, std::string_view name) const {
    return rows.at(row).at(column(name));
  }
  bool empty() const { return rows.empty(); }
};

// A database refusal with its PostgreSQL SQLSTATE (23505, 23503, 23502, 40001, …) and, for
// constraint violations, the constraint's name.
class DbError : public std::runtime_error {
 public:
  DbError(std::string code, std::string message, std::string constraint = {})
      : std::runtime_error(std::move(message)), code_(std::move(code)), constraint_(std::move(constraint)) {}
  const std::string& code() const { return code_; }
  const std::string& constraint() const { return constraint_; }

 private:
  std::string code_;
  std::string constraint_;
};

// Cell helpers: true for "1", "t" and "true".
bool is_true(const std::optional<std::string>& cell);
std::int64_t to_integer(const std::optional<std::string>& cell, std::int64_t fallback = 0);

}  // namespace veridraft::db
