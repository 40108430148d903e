/*
 * Turns request values into database parameters of a column's type, and refuses input that does
 * not fit with a 400 ApiError that carries a database-style error code. Text operands, such as
 * filter values, go through typed_text, which parses and checks each type. JSON body values go
 * through param_from_json, which takes the native JSON form of each type and hands strings to
 * typed_text. Timestamps are stored in one fixed UTC text form, whatever form they arrived in.
 */
#include "rest/values.hpp"

#include <boost/json.hpp>

#include <charconv>
#include <cmath>

#include "api/api_error.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"

namespace veridraft::rest {
namespace json = boost::json;
using schema::ColumnType;

namespace {

// The code defaults to 22P02, and only timestamp failures pass 22007. The message quotes the
// rejected text exactly as given.
[[noreturn]] void invalid(std::string_view type, std::string_view text, const char* code = "22P02") {
  throw api::ApiError(http::Status::bad_request, code,
                      "invalid input syntax for type " + std::string{type} + ": \"" + std::string{text} + "\"");
}

db::Param typed_text(ColumnType type, std::string_view text) {
  switch (type) {
    case ColumnType::uuid:
      if (!crypto::is_uuid(text)) invalid("uuid", text);
      return db::Param::of(std::string{text});
    case ColumnType::integer: {
      std::int64_t value = 0;
      // from_chars reports overflow as an error, and it stops at the first character that is not a
      // digit. For "12abc" it stops at 'a', so end falls short of the text's end and the value is
      // refused.
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (text.empty() || error != std::errc{} || end != text.data() + text.size()) invalid("bigint", text);
      return db::Param::of(value);
    }
    case ColumnType::real: {
      double value = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      // from_chars accepts "inf" and "nan", so isfinite is what keeps them out.
      if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        invalid("double precision", text);
      }
      return db::Param::real(value);
    }
    case ColumnType::boolean:
      // Only these exact lowercase spellings are accepted. "TRUE" or "yes" reaches invalid.
      if (text == "true" || text == "t" || text == "1") return db::Param::of(true);
      if (text == "false" || text == "f" || text == "0") return db::Param::of(false);
      // invalid never returns, so control cannot fall through into the timestamp case.
      invalid("boolean", text);
    case ColumnType::timestamp: {
      const auto time = clock::parse_iso(text);
      if (!time) invalid("timestamp with time zone", text, "22007");
      // Stored as fixed-width UTC text so that text order is time order.
      return db::Param::of(clock::iso(*time));
    }
    case ColumnType::json: {
      boost::system::error_code error;
      // The text is parsed only to check it. The text as sent, spacing included, is what gets
      // stored.
      json::parse(text, error);
      if (error) invalid("json", text);
      return db::Param::of(std::string{text});
    }
    // Text is taken as it is, and the break leads to the shared return below.
    case ColumnType::text:
      break;
  }
  return db::Param::of(std::string{text});
}

}  // namespace

db::Param param_from_text(const schema::Column& column, std::string_view text) { return typed_text(column.type, text); }

db::Param param_from_json(ColumnType type, std::string_view name, const json::value& value) {
  // A JSON null becomes NULL for every type, before any type check runs.
  if (value.is_null()) return db::Param::null();
  switch (type) {
    case ColumnType::json:
      // Any JSON value is stored re-serialized, so a string "x" is stored as "\"x\"" with its
      // quotes.
      return db::Param::of(json::serialize(value));
    case ColumnType::integer:
      if (value.is_int64()) return db::Param::of(value.as_int64());
      // Unsigned values above INT64_MAX do not fit a bigint and fall through to the next checks.
      if (value.is_uint64() && value.as_uint64() <= static_cast<std::uint64_t>(INT64_MAX)) {
        return db::Param::of(static_cast<std::int64_t>(value.as_uint64()));
      }
      // A double is taken only when it is whole and below 9e15 in size, which keeps it under 2^53
      // where doubles hold integers exactly. So 3.0 becomes 3, while 3.5 or 1e16 is refused.
      if (value.is_double() && std::floor(value.as_double()) == value.as_double() &&
          std::abs(value.as_double()) < 9e15) {
        return db::Param::of(static_cast<std::int64_t>(value.as_double()));
      }
      // A string such as "42" is parsed as text, so it follows the same rules as a filter operand.
      if (value.is_string()) return typed_text(type, value.as_string());
      invalid("bigint", json::serialize(value));
    case ColumnType::real:
      // Any JSON number is accepted here, integers included, and it is converted to double.
      if (value.is_number()) return db::Param::real(value.to_number<double>());
      if (value.is_string()) return typed_text(type, value.as_string());
      invalid("double precision", json::serialize(value));
    case ColumnType::boolean:
      if (value.is_bool()) return db::Param::of(value.as_bool());
      if (value.is_string()) return typed_text(type, value.as_string());
      invalid("boolean", json::serialize(value));
    case ColumnType::text:
      if (value.is_string()) return db::Param::of(std::string{value.as_string()});
      // Non-string values are stored as their JSON text, so 5 becomes "5" and true becomes "true".
      return db::Param::of(json::serialize(value));
    case ColumnType::uuid:
    case ColumnType::timestamp:
      // uuid and timestamp take only strings. A number or a bool is refused before any parsing.
      if (!value.is_string())
        invalid(type == ColumnType::uuid ? "uuid" : "timestamp with time zone", json::serialize(value));
      return typed_text(type, value.as_string());
  }
  (void)name;
  return db::Param::null();
}

// Uses the column's own type and name.
db::Param param_from_json(const schema::Column& column, const json::value& value) {
  return param_from_json(column.type, column.name, value);
}

}  // namespace veridraft::rest
