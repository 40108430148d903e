/*
 * Serves MCP over HTTP as one JSON-RPC 2.0 message per POST request. McpService rejects other
 * verbs and unsupported protocol headers, then resolves the bearer token to an agent session
 * before it parses the body. Next agents::check_call may refuse the call. After that, dispatch
 * answers initialize, ping and tools/list, or runs a tool through call_tool. Checks, the tool run
 * and its ledger entry share one database transaction, while the other ledger entries each get
 * their own. The service keeps references to the context and the procedure registry, which must
 * outlive the handler.
 */
#include "mcp/mcp_route.hpp"

#include <spdlog/spdlog.h>
#include <boost/json.hpp>

#include <algorithm>

#include "agents/agent_access.hpp"
#include "agents/ledger.hpp"
#include "api/responses.hpp"
#include "mcp/mcp_tools.hpp"
#include "veridraft/version.hpp"

namespace veridraft::mcp {
namespace json = boost::json;
using http::Status;

namespace {

// JSON-RPC 2.0 error codes.
constexpr int kParseError = -32700;
// These four codes are fixed by JSON-RPC 2.0; clients match on the numbers.
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
// Ours, in the range JSON-RPC leaves to servers: the token or Agent refused the call.
constexpr int kRefused = -32001;

// Only an exact match with an entry of kProtocolVersions counts. The first entry is the version
// offered when a client asks for an unsupported one.
bool supported_version(std::string_view version) {
  return std::any_of(std::begin(kProtocolVersions), std::end(kProtocolVersions),
                     [&](const char* known) { return version == known; });
}

// data is added only when given. A null id is used when the request's id is not yet known, as for
// parse errors and token refusals.
json::object rpc_error(const json::value& id, int code, std::string_view message, json::value data = nullptr) {
  json::object error{{"code", code}, {"message", message}};
  if (!data.is_null()) error["data"] = std::move(data);
  return {{"jsonrpc", "2.0"}, {"id", id}, {"error", std::move(error)}};
}

json::object rpc_result(const json::value& id, json::value result) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

http::Response answer(const http::Request& request, Status status, const json::object& body,
                      const api::Headers& headers = {}) {
  return api::text_response(request, status, json::serialize(body), "application/json", headers);
}

// Only "Bearer " and "bearer " are accepted. The header must be longer than those seven
// characters, so a bare "Bearer " yields an empty string, which callers treat as no token.
// Everything after the seventh character is returned as it stands.
std::string bearer_of(const http::Request& request) {
  const auto header = request.find(http::Field::authorization);
  if (header == request.end()) return {};
  const std::string_view value = header->value();
  if (value.size() <= 7 || !(value.starts_with("Bearer ") || value.starts_with("bearer "))) return {};
  return std::string{value.substr(7)};
}

// A rate limit maps to 429 and a refused address to 403. Every other refusal code maps to 401.
Status status_of(std::string_view refusal) {
  if (refusal == agents::refusal::kRateLimited) return Status::too_many_requests;
  if (refusal == agents::refusal::kAddressNotAllowed) return Status::forbidden;
  return Status::unauthorized;
}

// A tool's answer: its structured result and the same as text, for assistants that read only text.
json::object tool_result(json::object structured) {
  // The text copy is serialized before structured is moved: the elements of a braced list are
  // evaluated in order.
  return {{"content", json::array{json::object{{"type", "text"}, {"text", json::serialize(structured)}}}},
          {"structuredContent", std::move(structured)},
          {"isError", false}};
}

// The error carries text only and no structuredContent. Callers wrap it in a successful JSON-RPC
// result, so it reaches the assistant as a tool outcome.
json::object tool_error(std::string_view message) {
  return {{"content", json::array{json::object{{"type", "text"}, {"text", message}}}}, {"isError", true}};
}

class McpService {
 public:
  McpService(const api::ServiceContext& context, const rpc::Registry& procedures)
      : context_(context), procedures_(procedures) {}

  // Any std::exception that handle lets through becomes an HTTP 500 with a JSON-RPC internal error
  // and a null id. ApiError from tools is caught earlier, in call_tool.
  http::Response operator()(http::Request&& request) {
    try {
      return handle(request);
    } catch (const std::exception& error) {
      spdlog::error("[mcp] request failed: {}", error.what());
      return answer(request, Status::internal_server_error, rpc_error(nullptr, kInternalError, "Internal error"));
    }
  }

 private:
  http::Response handle(const http::Request& request) {
    // The server offers no stream of its own messages and keeps no sessions to end.
    if (request.method() != http::Verb::post) {
      return api::empty_response(request, Status::method_not_allowed, {{"Allow", "POST"}});
    }
    // An absent header is accepted; only a header naming an unknown version gets a 400.
    const auto version = request.find("MCP-Protocol-Version");
    if (version != request.end() && !supported_version(version->value())) {
      return answer(
          request, Status::bad_request,
          rpc_error(nullptr, kInvalidRequest, "Unsupported MCP-Protocol-Version: " + std::string{version->value()}));
    }
    const std::string bearer = bearer_of(request);
    const std::string address{request[http::kPeerHeader]};
    // With no bearer the database is not touched at all. The token is checked before the body is
    // parsed, so an unauthenticated caller gets 401 even when the JSON is malformed.
    const auto session = bearer.empty() ? std::nullopt : context_.database.transaction([&](db::Connection& connection) {
      return agents::find_token(connection, bearer);
    });
    if (!session) {
      spdlog::info("[mcp] refused a call with {} API token from {}", bearer.empty() ? "no" : "an unknown", address);
      return answer(request, Status::unauthorized,
                    rpc_error(nullptr, kRefused, "A valid Veridraft API token is required.",
                              json::object{{"code", agents::refusal::kUnknownToken}}),
                    {{"WWW-Authenticate", "Bearer realm=\"veridraft\""}});
    }

    boost::system::error_code parse_error;
    const json::value message = json::parse(request.body(), parse_error);
    // Malformed JSON gets -32700 with a null id, since no id can be read from it.
    if (parse_error) return answer(request, Status::bad_request, rpc_error(nullptr, kParseError, "Parse error"));
    // A JSON array, which is a JSON-RPC batch, and any other non-object are refused with -32600.
    if (!message.is_object()) {
      return answer(
          request, Status::bad_request,
          rpc_error(nullptr, kInvalidRequest, "Send one JSON-RPC message per request; batches are not supported."));
    }
    const auto& object = message.as_object();
    const auto* method = object.if_contains("method");
    const auto* id = object.if_contains("id");
    // A missing or non-string method becomes an empty name. The request then ends as 202 below
    // unless the call is refused first.
    const std::string method_name = method && method->is_string() ? std::string{method->as_string()} : std::string{};
    const json::value id_value = id ? *id : json::value(nullptr);

    const auto now = std::chrono::system_clock::now();
    // Each message passes check_call, including notifications. A refusal is written to the ledger
    // in the same transaction, but only for messages that carry an id.
    const auto refused = context_.database.transaction([&](db::Connection& connection) {
      auto refusal = agents::check_call(connection, *session, address, now);
      // A notification or a response is no call of its own; only refused ones are counted.
      if (refusal && id) {
        agents::record(connection, *session,
                       {method_name, std::string{agents::kRefused}, std::string{refusal->code}, {}, address, 0});
      }
      return refusal;
    });
    // The HTTP status comes from status_of, so a rate-limited caller sees 429 along with the
    // JSON-RPC error.
    if (refused) {
      return answer(request, status_of(refused->code),
                    rpc_error(id_value, kRefused, refused->message, json::object{{"code", refused->code}}));
    }
    // A message without an id, or with an id but no method name, gets an empty 202 and no result.
    if (!id || method_name.empty()) return api::empty_response(request, Status::accepted);
    return answer(request, Status::ok, dispatch(*session, method_name, id_value, object, address));
  }

  json::object dispatch(const agents::AgentSession& session, const std::string& method, const json::value& id,
                        const json::object& message, const std::string& address) {
    const auto* params_value = message.if_contains("params");
    // Missing or non-object params are treated as an empty object.
    const json::object params = params_value && params_value->is_object() ? params_value->as_object() : json::object{};
    if (method == "tools/call") return call_tool(session, id, params, address);

    json::value result;
    // The version asked for is echoed when it is supported; otherwise the answer carries
    // kProtocolVersions[0].
    if (method == "initialize") {
      const auto* asked = params.if_contains("protocolVersion");
      const std::string version = asked && asked->is_string() && supported_version(asked->as_string())
                                      ? std::string{asked->as_string()}
                                      : std::string{kProtocolVersions[0]};
      result = json::object{
          {"protocolVersion", version},
          {"capabilities", json::object{{"tools", json::object{{"listChanged", false}}}}},
          {"serverInfo", json::object{{"name", "veridraft"}, {"version", engine_version()}}},
          {"instructions",
           "Veridraft construction drawings: list the granted projects, then their sheets; read markups and the "
           "take-off of a sheet. Writes appear in the user's name."}};
    } else if (method == "ping") {
      result = json::object{};
    } else if (method == "tools/list") {
      // Only tools allowed by the session's scopes are listed.
      result = json::object{{"tools", tool_descriptions(session.scopes)}};
    } else {
      // An unknown method is written to the ledger as refused with the code method_not_found
      // before the -32601 error is returned.
      ledger(session, {method, std::string{agents::kRefused}, "method_not_found", {}, address, 0});
      return rpc_error(id, kMethodNotFound, "Method not found: " + method);
    }
    ledger(session, {method, std::string{agents::kAllowed}, {}, {}, address, 0});
    return rpc_result(id, std::move(result));
  }

  json::object call_tool(const agents::AgentSession& session, const json::value& id, const json::object& params,
                         const std::string& address) {
    const auto* name = params.if_contains("name");
    const std::string tool = name && name->is_string() ? std::string{name->as_string()} : std::string{};
    // An unknown or missing tool name is refused before any database check. The ledger records the
    // name, or tools/call when the name is empty.
    const auto operation = agents::operation_named(tool);
    if (!operation) {
      ledger(session,
             {tool.empty() ? "tools/call" : tool, std::string{agents::kRefused}, "unknown_tool", {}, address, 0});
      return rpc_error(id, kInvalidParams, "Unknown tool: " + tool);
    }
    const auto* given = params.if_contains("arguments");
    const json::object arguments = given && given->is_object() ? given->as_object() : json::object{};
    // The operation's cost is written to the ledger only for allowed runs; refused and failed runs
    // record 0.
    const auto cost = agents::info(*operation).cost_micro_units;
    std::string project;
    struct Outcome {
      std::optional<ToolOutput> output;
      std::optional<agents::Refusal> refusal;
    };
    try {
      auto outcome = context_.database.transaction([&](db::Connection& connection) {
        // The first check has no project, so a refusal that does not depend on the project stops
        // the call before its arguments are read. The second check repeats it with the project
        // derived from the arguments.
        auto refusal = agents::check_operation(connection, session, *operation, {});
        if (!refusal) {
          project = project_of_call(connection, session.caller(), *operation, arguments);
          refusal = agents::check_operation(connection, session, *operation, project);
        }
        // A refusal is written to the ledger inside the same transaction, together with the
        // project if one was found.
        if (refusal) {
          agents::record(connection, session,
                         {tool, std::string{agents::kRefused}, std::string{refusal->code}, project, address, 0});
          return Outcome{std::nullopt, std::move(refusal)};
        }
        // Running the tool, marking the token used and writing the allowed entry share one
        // transaction.
        auto output = run_tool(connection, session, procedures_, *operation, arguments);
        agents::mark_used(connection, session, std::chrono::system_clock::now());
        agents::record(connection, session, {tool, std::string{agents::kAllowed}, {}, project, address, cost});
        return Outcome{std::move(output), std::nullopt};
      });
      // A refused tool call still answers with a JSON-RPC result and HTTP 200, with isError set,
      // rather than a JSON-RPC error.
      if (outcome.refusal) return rpc_result(id, tool_error(outcome.refusal->message));
      // Writes reach realtime subscribers (an open editor) as the client's own writes do.
      context_.notify(outcome.output->changes);
      return rpc_result(id, tool_result(std::move(outcome.output->result)));
    } catch (const api::ApiError& error) {
      ledger(session, {tool, std::string{agents::kFailed}, error.what(), project, address, 0});
      return rpc_result(id, tool_error(error.what()));
    }
  }

  // Each entry written here runs in a transaction of its own.
  void ledger(const agents::AgentSession& session, const agents::LedgerEntry& entry) {
    context_.database.transaction([&](db::Connection& connection) { agents::record(connection, session, entry); });
  }

  const api::ServiceContext& context_;
  const rpc::Registry& procedures_;
};

}  // namespace

// The handler is a McpService holding references to the context and the registry, not copies, so
// both must live as long as the router.
http::Router::Handler mcp_route(const api::ServiceContext& context, const rpc::Registry& procedures) {
  return McpService{context, procedures};
}

}  // namespace veridraft::mcp
