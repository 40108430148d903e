#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What an API token may do: its scopes, and the operations each scope unlocks. The one table of
// scope → operation; every path an Agent reaches (the MCP tools) asks it. Pure; thread-safe.
namespace veridraft::agents {

// The scopes in the order the client lists them.
inline constexpr std::array<std::string_view, 15> kScopes{
    "project:read", "sheet:read",     "sheet:write", "markup:read",  "markup:write",
    "share:read",   "member:read",    "memory:read", "changes:read", "impacts:read",
    "actions:read", "decisions:read", "rfi:draft",   "notify:draft", "impacts:draft"};

// The lifetimes a token may be issued with: 30 and 90 days.
inline constexpr std::array<int, 2> kTokenTtlHours{720, 2160};

// What an Agent can ask for. Each operation needs exactly one scope.
enum class Operation {
  list_projects,
  list_sheets,
  read_markups,
  read_takeoff,
  create_markup,
  list_share_links,
  list_members,
};

struct OperationInfo {
  Operation operation;
  std::string_view name;   // the MCP tool's name
  std::string_view scope;  // the scope that allows it
  bool writes;
  int cost_micro_units;  // counted in the ledger when the call is allowed
};

// Every operation with its scope, in the order tools are listed.
std::span<const OperationInfo> operations() noexcept;
const OperationInfo& info(Operation operation) noexcept;
// The operation named so, or nothing.
std::optional<Operation> operation_named(std::string_view name) noexcept;

bool is_scope(std::string_view scope) noexcept;
// Whether a token holding these scopes may run the operation.
bool scopes_allow(std::span<const std::string> scopes, Operation operation) noexcept;

}  // namespace veridraft::agents
