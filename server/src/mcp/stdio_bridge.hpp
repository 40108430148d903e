#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "auth/outgoing_http.hpp"

// The stdio side of MCP for assistants that only start local commands: each line read is one
// JSON-RPC message, sent to the server's /mcp endpoint with the API token; each answer the server
// gives is written as one line. Notifications the server accepts (202) produce no line.
namespace veridraft::mcp {

// Sends one message body to the endpoint with the bearer token; throws std::runtime_error when
// the server cannot be reached.
using Post = std::function<auth::OutgoingResponse(const std::string& body)>;

// Runs until `in` ends. A request whose server cannot be reached is answered with a JSON-RPC
// error carrying its id, so the assistant is never left waiting. Returns the process exit code.
int run_stdio_bridge(std::istream& in, std::ostream& out, const Post& post);

}  // namespace veridraft::mcp
