/*
 * Keeps one settings row per user holding two JSON documents, layers and my_tools. The checks
 * bound their shape and serialised size before save writes them, and get parses them back. Save
 * merges into the existing row, so a value sent as null leaves the stored one unchanged.
 */
#include "domain/settings/user_settings.hpp"

#include <boost/json.hpp>

#include "clock/iso_time.hpp"

namespace veridraft::domain {
namespace json = boost::json;
using db::Param;
using rpc::ArgType;
using rpc::Call;

std::string layers_problem(const json::value& layers) {
  if (!layers.is_array()) return "레이어 설정은 목록이어야 합니다.";
  // The count is checked before each item is inspected and before serialising, so an oversized
  // list is refused without that work.
  if (layers.as_array().size() > kMaxLayers) return "레이어가 너무 많습니다.";
  for (const auto& layer : layers.as_array()) {
    if (!layer.is_object()) return "레이어 설정의 항목은 객체여야 합니다.";
  }
  // Size is measured on the re-serialised value, not on the text the client sent, so the client's
  // whitespace does not count.
  if (json::serialize(layers).size() > kMaxSettingBytes) return "레이어 설정이 너무 큽니다.";
  return {};
}

std::string my_tools_problem(const json::value& my_tools) {
  if (!my_tools.is_object()) return "내 도구 설정은 객체여야 합니다.";
  const auto* tools = my_tools.as_object().if_contains("tools");
  // A missing or non-array "tools" is refused. Other keys of the object are checked only through
  // the size limit.
  if (!tools || !tools->is_array()) return "내 도구 설정에 도구 목록이 없습니다.";
  if (tools->as_array().size() > kMaxMyTools) return "내 도구가 너무 많습니다.";
  for (const auto& tool : tools->as_array()) {
    if (!tool.is_object()) return "내 도구 목록의 항목은 객체여야 합니다.";
  }
  if (json::serialize(my_tools).size() > kMaxSettingBytes) return "내 도구 설정이 너무 큽니다.";
  return {};
}

namespace {

// A stored JSON cell as a value; an unreadable cell reads as null.
json::value parsed(const std::optional<std::string>& cell) {
  if (!cell) return nullptr;
  boost::system::error_code error;
  auto value = json::parse(*cell, error);
  return error ? json::value(nullptr) : value;
}

json::value get_settings(Call& call) {
  call.require_signed_in();
  const auto row = call.connection.exec("SELECT layers, my_tools, updated_at FROM user_settings WHERE user_id = $1",
                                        {Param::of(call.caller.user_id)});
  // A user with no row yet gets null rather than an object of nulls.
  if (row.empty()) return nullptr;
  const auto& cells = row.rows.at(0);
  return json::object{
      {"layers", parsed(cells.at(0))}, {"my_tools", parsed(cells.at(1))}, {"updated_at", cells.at(2).value_or("")}};
}

// Null becomes SQL NULL, which the upsert's COALESCE turns into keeping the stored value. Any
// other value is stored as its serialised JSON text.
Param setting(const json::value& value) { return value.is_null() ? Param::null() : Param::of(json::serialize(value)); }

json::value save_settings(Call& call) {
  call.require_signed_in();
  const json::value& layers = call.json("p_layers");
  const json::value& my_tools = call.json("p_my_tools");
  if (!layers.is_null()) {
    if (const auto problem = layers_problem(layers); !problem.empty()) Call::refuse(problem);
  }
  if (!my_tools.is_null()) {
    if (const auto problem = my_tools_problem(my_tools); !problem.empty()) Call::refuse(problem);
  }
  const std::string now = clock::now_iso();
  // A setting left out keeps what is stored: each machine sends only what it changed.
  call.connection.exec(
      "INSERT INTO user_settings (user_id, layers, my_tools, updated_at) VALUES ($1, $2, $3, $4) "
      "ON CONFLICT (user_id) DO UPDATE SET layers = COALESCE(excluded.layers, user_settings.layers), "
      "my_tools = COALESCE(excluded.my_tools, user_settings.my_tools), updated_at = excluded.updated_at",
      {Param::of(call.caller.user_id), setting(layers), setting(my_tools), Param::of(now)});
  // The answer is the same timestamp that was written as updated_at.
  return json::value(now);
}

}  // namespace

void register_user_settings_procedures(rpc::Registry& registry) {
  registry.add({"get_user_settings", {}, get_settings});
  registry.add(
      {"save_user_settings", {{"p_layers", ArgType::json, true}, {"p_my_tools", ArgType::json, true}}, save_settings});
}

}  // namespace veridraft::domain
