/*
 * Wraps engine answers in an ok or error envelope and reads client JSON without throwing. parse
 * gives none on bad text, and member, text and number read a missing key, a null value or a
 * non-object as absent, which text gives as an empty string and number as none.
 */
#include "json_fields.hpp"

namespace veridraft::wasm {
namespace {

// Replaces invalid UTF-8 instead of throwing: exceptions abort in this build.
std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

std::string ok(const json& value) { return dump(json{{"ok", value}}); }
std::string error(const std::string& message) { return dump(json{{"error", message}}); }

std::optional<json> parse(const std::string& text) {
  // Passing false for allow_exceptions makes a syntax error yield a discarded value instead of
  // throwing.
  json value = json::parse(text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

const json* member(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

std::string text(const json& object, const char* key) {
  const json* value = member(object, key);
  return value && value->is_string() ? value->get<std::string>() : std::string{};
}

std::optional<double> number(const json& object, const char* key) {
  const json* value = member(object, key);
  if (!value || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

}  // namespace veridraft::wasm
