#pragma once

// The JSON side of the engine's JavaScript surface: answers in an envelope ({"ok": value} or
// {"error": message}) and lenient readers for records from the client, where absent, null and
// wrong-typed fields all read as absent.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace veridraft::wasm {

using nlohmann::json;

std::string ok(const json& value);
std::string error(const std::string& message);

// The parsed text, or none when it is not JSON.
std::optional<json> parse(const std::string& text);

// The member's value, or null when the object lacks it, holds null there, or is not an object.
const json* member(const json& object, const char* key);
std::string text(const json& object, const char* key);
std::optional<double> number(const json& object, const char* key);

}  // namespace veridraft::wasm
