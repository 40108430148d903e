/*
 * Relays MCP messages between a local assistant's stdio and the server. Each non-blank input line
 * is posted as one request, and the server's answer is written back as one line. Failures become
 * JSON-RPC errors carrying the request's id, so a waiting request always gets a line.
 */
#include "mcp/stdio_bridge.hpp"

#include <boost/json.hpp>

#include <istream>
#include <ostream>
#include <stdexcept>

namespace veridraft::mcp {
namespace json = boost::json;

namespace {

// -32603 is the JSON-RPC internal error code, used for every failure the bridge itself reports.
constexpr int kBridgeError = -32603;

// The id of a request (null for notifications and for text that is no JSON object).
json::value id_of(const std::string& line) {
  boost::system::error_code error;
  const auto message = json::parse(line, error);
  if (error || !message.is_object()) return nullptr;
  const auto* id = message.as_object().if_contains("id");
  return id ? *id : json::value(nullptr);
}

void answer_error(std::ostream& out, const json::value& id, const std::string& message) {
  if (id.is_null()) return;  // a notification expects no answer
  out << json::serialize(json::object{
             {"jsonrpc", "2.0"}, {"id", id}, {"error", json::object{{"code", kBridgeError}, {"message", message}}}})
      << '\n'
      << std::flush;
}

}  // namespace

int run_stdio_bridge(std::istream& in, std::ostream& out, const Post& post) {
  std::string line;
  while (std::getline(in, line)) {
    // A trailing CR is dropped so CRLF input works; lines holding only spaces or tabs are skipped,
    // not posted.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    try {
      const auto response = post(line);
      // 202 is the server accepting a notification. Nothing is written, since no answer is
      // expected.
      if (response.status == 202) continue;
      std::string body = response.body;
      while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
      // Trailing newlines are trimmed so the answer fits on exactly one output line. An empty body
      // becomes a JSON-RPC error naming the HTTP status.
      if (body.empty()) {
        answer_error(out, id_of(line), "Veridraft answered HTTP " + std::to_string(response.status));
        continue;
      }
      out << body << '\n' << std::flush;
    } catch (const std::exception& failure) {
      answer_error(out, id_of(line), std::string{"Veridraft server unreachable: "} + failure.what());
    }
  }
  // End of input is the normal way to stop, hence exit code 0.
  return 0;
}

}  // namespace veridraft::mcp
