#pragma once

#include <boost/json/value.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "access/capabilities.hpp"
#include "api/caller.hpp"
#include "api/change_listener.hpp"
#include "db/connection.hpp"

namespace veridraft::rpc {

enum class ArgType { uuid, text, integer, real, boolean, json, uuid_list, text_list };

struct Arg {
  std::string name;  // "p_…"
  ArgType type;
  bool optional = false;  // may be left out (null when absent)
};

// One call of a procedure: its checked arguments, the caller, and the transaction's connection.
class Call {
 public:
  Call(db::Connection& connection, const api::Caller& caller, boost::json::object args)
      : connection(connection), caller(caller), args_(std::move(args)) {}

  db::Connection& connection;
  const api::Caller& caller;
  std::vector<api::RowChange> changes;  // reported to listeners after commit

  bool is_null(std::string_view name) const;
  std::string text(std::string_view name) const;  // "" when null
  std::optional<std::string> optional_text(std::string_view name) const;
  std::int64_t integer(std::string_view name) const;
  bool boolean(std::string_view name) const;
  const boost::json::value& json(std::string_view name) const;
  std::vector<std::string> list(std::string_view name) const;

  // Refusals carry the message the client shows and, in details, the stable code clients branch
  // on (api/refusal.hpp).
  [[noreturn]] static void refuse(const std::string& message, std::string_view code = {});  // 400 P0001
  [[noreturn]] static void forbid(const std::string& message, std::string_view code = {});  // 403 42501
  // 401 42501 (sign_in_required) for an anonymous caller.
  void require_signed_in() const;
  // Refuses (403 42501, missing_capability, the capability's name as hint) unless the caller's
  // role in the project holds the capability.
  static void require(std::string_view role, access::Capability capability, const std::string& message);

 private:
  boost::json::object args_;
};

struct Procedure {
  std::string name;
  std::vector<Arg> args;
  std::function<boost::json::value(Call&)> run;
};

// The procedures by name. Filled at start-up, then read-only (thread-safe for reading).
class Registry {
 public:
  void add(Procedure procedure);
  const Procedure* find(std::string_view name) const;

 private:
  std::vector<Procedure> procedures_;
};

// Checks names, presence and types of the arguments (as JSON) against the procedure. Throws
// ApiError: PGRST202 (404) for missing or unknown arguments, 22P02 for wrong types.
boost::json::object check_arguments(const Procedure& procedure, const boost::json::value& body);

}  // namespace veridraft::rpc
