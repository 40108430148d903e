/*
 * Checks the agent scope mapping. Each operation is allowed by exactly one scope, a set of held
 * scopes decides access, and the operation list, scope names, lookups by name and write flags
 * agree with one another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agents/scopes.hpp"

namespace veridraft::agents {
namespace {

// Each operation and the one scope that allows it; every other scope must refuse it.
TEST(AgentScopes, EachScopeAllowsExactlyItsOperations) {
  struct Case {
    Operation operation;
    std::string_view scope;
  };
  const Case cases[] = {
      {Operation::list_projects, "project:read"}, {Operation::list_sheets, "sheet:read"},
      {Operation::read_markups, "markup:read"},   {Operation::read_takeoff, "markup:read"},
      {Operation::create_markup, "markup:write"}, {Operation::list_share_links, "share:read"},
      {Operation::list_members, "member:read"},
  };
  // Fails when operations() gains an entry without a case here, so a new operation cannot skip the
  // exact-scope check.
  ASSERT_EQ(std::size(cases), operations().size()) << "a new operation needs its row here";
  for (const auto& c : cases) {
    for (const auto scope : kScopes) {
      const std::vector<std::string> held{std::string{scope}};
      // Each scope is held alone, so only the case's own scope may pass. read_markups and
      // read_takeoff both pass with markup:read, which shows that one scope can cover several
      // operations.
      EXPECT_EQ(scopes_allow(held, c.operation), scope == c.scope) << info(c.operation).name << " with " << scope;
    }
  }
}

TEST(AgentScopes, NoScopesAllowNothingAndAllScopesAllowEverything) {
  const std::vector<std::string> none;
  const std::vector<std::string> all(kScopes.begin(), kScopes.end());
  for (const auto& op : operations()) {
    EXPECT_FALSE(scopes_allow(none, op.operation)) << op.name;
    EXPECT_TRUE(scopes_allow(all, op.operation)) << op.name;
    EXPECT_TRUE(is_scope(op.scope)) << op.name;
    EXPECT_EQ(operation_named(op.name), op.operation);
    // Writing operations need a writing scope, so a read-only token can never change anything.
    EXPECT_EQ(op.writes, op.scope.ends_with(":write") || op.scope.ends_with(":draft")) << op.name;
  }
  // An unknown operation name gives an empty result rather than a default operation.
  EXPECT_FALSE(operation_named("drop_tables"));
  EXPECT_FALSE(is_scope("admin"));
  // The trailing space makes this name unknown, so scope names are compared whole, without
  // trimming.
  EXPECT_FALSE(is_scope("project:read "));
}

}  // namespace
}  // namespace veridraft::agents
