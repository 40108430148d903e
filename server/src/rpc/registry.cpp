/*
 * Holds the callable procedures and checks a call's JSON arguments before it runs. check_arguments
 * refuses unknown or missing names with a 404 error in PostgREST style. It passes each value
 * through rest::param_from_json, so arguments obey the same type rules as columns, and it returns
 * one object that holds every declared argument. Call wraps that object in typed accessors, which
 * give defaults for absent or null values. Its refuse, forbid and require methods throw ApiError
 * to abort the call.
 */
#include "rpc/registry.hpp"

#include <boost/json.hpp>

#include "api/api_error.hpp"
#include "api/refusal.hpp"
#include "rest/values.hpp"

namespace veridraft::rpc {
namespace json = boost::json;
using api::ApiError;

namespace {

// Builds "public.name(a, b)" from the declared argument names, in declaration order, for the
// error's hint.
std::string signature(const Procedure& procedure) {
  std::string text = "public." + procedure.name + "(";
  for (std::size_t i = 0; i < procedure.args.size(); ++i) {
    if (i) text += ", ";
    text += procedure.args[i].name;
  }
  return text + ")";
}

[[noreturn]] void no_such_signature(const Procedure& procedure, const std::vector<std::string>& given) {
  std::string names;
  // Lists the names the client sent, in body order, so that "(p_a, p_x)" shows what was actually
  // given.
  for (const auto& name : given) names += (names.empty() ? "" : ", ") + name;
  throw ApiError(http::Status::not_found, "PGRST202",
                 "Could not find the function public." + procedure.name + "(" + names + ") in the schema cache",
                 "Searched for the function public." + procedure.name + " with parameters " + names +
                     " or with a single unnamed json/jsonb parameter, but no matches were found in the schema cache.",
                 "Perhaps you meant to call the function " + signature(procedure));
}

// List types map to their element's column type, so each list item is checked as a single value.
schema::ColumnType column_type(ArgType type) {
  switch (type) {
    case ArgType::uuid:
    case ArgType::uuid_list:
      return schema::ColumnType::uuid;
    case ArgType::integer:
      return schema::ColumnType::integer;
    case ArgType::real:
      return schema::ColumnType::real;
    case ArgType::boolean:
      return schema::ColumnType::boolean;
    case ArgType::json:
      return schema::ColumnType::json;
    case ArgType::text:
    case ArgType::text_list:
      return schema::ColumnType::text;
  }
  return schema::ColumnType::text;
}

json::value checked(const Arg& arg, const json::value& value) {
  // Null values and json arguments pass through unchanged. A json argument may take any JSON
  // shape.
  if (value.is_null() || arg.type == ArgType::json) return value;
  if (arg.type == ArgType::uuid_list || arg.type == ArgType::text_list) {
    if (!value.is_array()) {
      throw ApiError(http::Status::bad_request, "22P02", "malformed array literal for " + arg.name);
    }
    json::array items;
    for (const auto& item : value.as_array()) {
      if (!item.is_string())
        throw ApiError(http::Status::bad_request, "22P02", "malformed array literal for " + arg.name);
      // The result is thrown away, because the call is made only so that bad items throw. Any
      // string passes for a text_list.
      rest::param_from_json(column_type(arg.type), arg.name, item);  // throws on a bad uuid
      items.push_back(item);
    }
    return items;
  }
  // Validates (and for numbers from text, converts) through the column rules.
  const auto param = rest::param_from_json(column_type(arg.type), arg.name, value);
  switch (arg.type) {
    case ArgType::integer:
      return json::value(std::stoll(param.text));
    case ArgType::real:
      return json::value(std::stod(param.text));
    case ArgType::boolean:
      // Only the text "true" yields true, and every other text yields false.
      return json::value(param.text == "true");
    default:
      return json::value(param.text);
  }
}

}  // namespace

// Procedures keep the order they were added in. find returns the first with a matching name, so a
// later duplicate is never reached.
void Registry::add(Procedure procedure) { procedures_.push_back(std::move(procedure)); }

// This is a linear scan. The returned pointer points into the vector, so it holds only while no
// later add makes the vector grow.
const Procedure* Registry::find(std::string_view name) const {
  for (const auto& procedure : procedures_) {
    if (procedure.name == name) return &procedure;
  }
  return nullptr;
}

json::object check_arguments(const Procedure& procedure, const json::value& body) {
  if (!body.is_object())
    throw ApiError(http::Status::bad_request, "PGRST102", "Procedure arguments must be a JSON object");
  const auto& given = body.as_object();
  std::vector<std::string> given_names;
  // Every given name is gathered first, so an error can list all of them.
  for (const auto& [key, value] : given) given_names.emplace_back(key);
  json::object args;
  // Unknown names are checked before missing ones. A body with one stray name and one missing
  // required argument therefore reports the whole given list once.
  for (const auto& [key, value] : given) {
    bool known = false;
    for (const auto& arg : procedure.args) known = known || arg.name == key;
    if (!known) no_such_signature(procedure, given_names);
  }
  for (const auto& arg : procedure.args) {
    const auto* value = given.if_contains(arg.name);
    if (!value) {
      if (!arg.optional) no_such_signature(procedure, given_names);
      // An absent optional argument is stored as an explicit null, so the result always holds
      // every declared argument.
      args[arg.name] = nullptr;
      continue;
    }
    args[arg.name] = checked(arg, *value);
  }
  return args;
}

// An absent value and a null value both count as null.
bool Call::is_null(std::string_view name) const {
  const auto* value = args_.if_contains(name);
  return !value || value->is_null();
}

std::string Call::text(std::string_view name) const { return optional_text(name).value_or(""); }

std::optional<std::string> Call::optional_text(std::string_view name) const {
  const auto* value = args_.if_contains(name);
  if (!value || value->is_null()) return std::nullopt;
  if (value->is_string()) return std::string{value->as_string()};
  // Non-string values come back as JSON text, so 42 becomes "42" and [1] becomes "[1]".
  return json::serialize(*value);
}

std::int64_t Call::integer(std::string_view name) const {
  const auto* value = args_.if_contains(name);
  // Returns 0 when the value is absent, null, or not an int64, so 0 cannot be told apart from a
  // missing value.
  return value && value->is_int64() ? value->as_int64() : 0;
}

bool Call::boolean(std::string_view name) const {
  const auto* value = args_.if_contains(name);
  // Returns false unless the value is the JSON bool true.
  return value && value->is_bool() && value->as_bool();
}

const json::value& Call::json(std::string_view name) const {
  // The static null gives absent names a reference that stays valid after the call returns.
  static const json::value null_value;
  const auto* value = args_.if_contains(name);
  return value ? *value : null_value;
}

std::vector<std::string> Call::list(std::string_view name) const {
  std::vector<std::string> items;
  const auto* value = args_.if_contains(name);
  if (!value || !value->is_array()) return items;
  // as_string throws on an item that is not a string. Lists that came through check_arguments hold
  // only strings.
  for (const auto& item : value->as_array()) items.emplace_back(item.as_string());
  return items;
}

void Call::refuse(const std::string& message, std::string_view code) {
  // The stable code travels in details, while the message is the text the client shows.
  throw ApiError(http::Status::bad_request, "P0001", message, std::string{code});
}

void Call::forbid(const std::string& message, std::string_view code) {
  throw ApiError(http::Status::forbidden, "42501", message, std::string{code});
}

void Call::require_signed_in() const {
  // Only the anonymous role is refused here. Any other role passes, whatever project it is in.
  if (caller.role == api::Role::anon) {
    throw ApiError(http::Status::unauthorized, "42501", "로그인이 필요합니다",
                   std::string{api::refusal::kSignInRequired});
  }
}

void Call::require(std::string_view role, access::Capability capability, const std::string& message) {
  // The check looks only at the role that was passed in, not at the caller.
  if (access::role_may(role, capability)) return;
  throw ApiError(http::Status::forbidden, "42501", message, std::string{api::refusal::kMissingCapability},
                 std::string{access::capability_name(capability)});
}

}  // namespace veridraft::rpc
