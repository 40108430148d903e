// veridraft-cli: the command-line companion of the server. `veridraft-cli mcp` bridges an assistant's
// stdio to the server's MCP endpoint, so assistants that only start local commands can reach it.
// The server's address and the API token come from the environment (VERIDRAFT_URL,
// VERIDRAFT_TOKEN), never from arguments, which other users of the machine can read.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "mcp/stdio_bridge.hpp"
#include "veridraft/version.hpp"

namespace {

constexpr long kCallSeconds = 120;

int usage() {
  std::fprintf(stderr,
               "usage: veridraft-cli mcp\n"
               "  Bridges MCP over stdio to a Veridraft server.\n"
               "  VERIDRAFT_URL    the server's address, e.g. https://veridraft.example.com\n"
               "  VERIDRAFT_TOKEN  an API token issued on the profile page\n");
  return 2;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view{argv[1]} == "--version") {
    std::printf("veridraft %s\n", std::string{veridraft::engine_version()}.c_str());
    return 0;
  }
  if (argc != 2 || std::string_view{argv[1]} != "mcp") return usage();
  std::string url = environment("VERIDRAFT_URL");
  const std::string token = environment("VERIDRAFT_TOKEN");
  if (url.empty() || token.empty()) {
    std::fprintf(stderr, "veridraft-cli mcp: set VERIDRAFT_URL and VERIDRAFT_TOKEN\n");
    return 2;
  }
  while (url.ends_with('/')) url.pop_back();
  const std::string endpoint = url + "/mcp";
  const std::vector<std::pair<std::string, std::string>> headers{{"Accept", "application/json, text/event-stream"},
                                                                 {"Authorization", "Bearer " + token}};
  std::ios::sync_with_stdio(false);
  return veridraft::mcp::run_stdio_bridge(std::cin, std::cout, [&](const std::string& body) {
    return veridraft::auth::post_json(endpoint, body, headers, std::chrono::seconds(kCallSeconds));
  });
}
