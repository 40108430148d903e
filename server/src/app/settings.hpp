#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veridraft::app {

// What the server was asked to do at start. Built once from flags, a config file and the
// environment (in rising order of precedence: file, environment, flags).
struct Settings {
  std::string listen_host = "127.0.0.1";
  unsigned short listen_port = 8080;
  std::filesystem::path data_dir = "data";
  std::filesystem::path client_dir;           // built client; empty = next to the executable
  std::vector<std::string> allowed_origins;   // extra origins for CORS and connect-src
  std::string public_url;                     // how browsers reach us; default http://<listen>
  std::size_t max_body_bytes = 64 * 1024 * 1024;
};

// Parses argv. Returns the settings, or nothing after printing help or an error (exit_code says
// which exit status the program should end with).
std::optional<Settings> parse_settings(int argc, const char* const* argv, int& exit_code);

// "host:port" → parts. Returns nothing for a missing or out-of-range port.
std::optional<std::pair<std::string, unsigned short>> split_listen_address(const std::string& text);

}  // namespace veridraft::app
