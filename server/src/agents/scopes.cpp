/*
 * Holds the single table of operations with their tool names, required scope, write flag and
 * ledger cost. It answers lookups on that table by enumerator, by name and by held scopes, each
 * done by a linear scan.
 */
#include "agents/scopes.hpp"

#include <algorithm>

namespace veridraft::agents {
namespace {

// Reading costs little; a write costs more, since a person will look at what it made.
constexpr std::array<OperationInfo, 7> kOperations{{
    {Operation::list_projects, "list_projects", "project:read", false, 1},
    {Operation::list_sheets, "list_sheets", "sheet:read", false, 1},
    {Operation::read_markups, "read_markups", "markup:read", false, 2},
    {Operation::read_takeoff, "read_takeoff", "markup:read", false, 5},
    {Operation::create_markup, "create_markup", "markup:write", true, 10},
    {Operation::list_share_links, "list_share_links", "share:read", false, 1},
    {Operation::list_members, "list_members", "member:read", false, 1},
}};

}  // namespace

std::span<const OperationInfo> operations() noexcept { return kOperations; }

const OperationInfo& info(Operation operation) noexcept {
  for (const auto& entry : kOperations) {
    if (entry.operation == operation) return entry;
  }
  return kOperations[0];  // unreachable: the table holds every enumerator
}

// Names are matched exactly, so any difference in case or spacing returns nullopt.
std::optional<Operation> operation_named(std::string_view name) noexcept {
  for (const auto& entry : kOperations) {
    if (entry.name == name) return entry.operation;
  }
  return std::nullopt;
}

bool is_scope(std::string_view scope) noexcept {
  return std::find(kScopes.begin(), kScopes.end(), scope) != kScopes.end();
}

// A token passes when any held scope equals the operation's one required scope; holding
// markup:write does not by itself allow a markup:read operation.
bool scopes_allow(std::span<const std::string> scopes, Operation operation) noexcept {
  const auto needed = info(operation).scope;
  return std::any_of(scopes.begin(), scopes.end(), [&](const std::string& held) { return held == needed; });
}

}  // namespace veridraft::agents
