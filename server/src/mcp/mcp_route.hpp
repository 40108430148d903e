#pragma once

#include "api/service_context.hpp"
#include "http/router.hpp"
#include "rpc/registry.hpp"

// The Model Context Protocol endpoint for outside AI assistants: JSON-RPC 2.0 over the
// streamable-HTTP transport, one message per POST, answered as JSON (the server opens no event
// stream and keeps no session). Authenticated by an API token in "Authorization: Bearer"; every
// request passes the Agent checks (agents/agent_access.hpp) and leaves a ledger row.
namespace veridraft::mcp {

inline constexpr const char* kMcpPath = "/mcp";

// Protocol versions this server speaks, newest first; an unknown one asked for in initialize is
// answered with the newest.
inline constexpr const char* kProtocolVersions[] = {"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};

http::Router::Handler mcp_route(const api::ServiceContext& context, const rpc::Registry& procedures);

}  // namespace veridraft::mcp
