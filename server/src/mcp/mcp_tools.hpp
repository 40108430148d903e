#pragma once

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <span>
#include <string>

#include "agents/agent_access.hpp"
#include "agents/scopes.hpp"
#include "api/caller.hpp"
#include "db/connection.hpp"
#include "rpc/registry.hpp"

// The tools outside AI assistants call over MCP, one per Agent operation (agents/scopes.hpp). Each
// runs as the token's user: reads go through the tables' own access rules, writes through the
// procedures the client itself calls, so an Agent never reaches more than its user could.
namespace veridraft::mcp {

// The tools a token with these scopes may call, as tools/list describes them.
boost::json::array tool_descriptions(std::span<const std::string> scopes);

// The project a call of the operation concerns, from its arguments ("project_id", or the project
// of "sheet_id"); empty for operations on no project. Throws api::ApiError 400 when a needed
// argument is missing or names nothing the user can see, db::DbError.
std::string project_of_call(db::Connection& connection, const api::Caller& caller, agents::Operation operation,
                            const boost::json::object& arguments);

// Runs the operation for the session's user in the connection's transaction and answers its structured
// result. Throws api::ApiError with the user's message when the arguments or the user's rights
// refuse it, db::DbError.
struct ToolOutput {
  boost::json::object result;
  std::vector<api::RowChange> changes;  // for realtime subscribers, after commit
};
ToolOutput run_tool(db::Connection& connection, const agents::AgentSession& session, const rpc::Registry& procedures,
                    agents::Operation operation, const boost::json::object& arguments);

}  // namespace veridraft::mcp
