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
  std::filesystem::path client_dir;          // built client; empty = next to the executable
  std::vector<std::string> allowed_origins;  // extra origins for CORS and connect-src
  std::string public_url;                    // how browsers reach us; default http://<listen>
  std::size_t max_body_bytes = 64 * 1024 * 1024;
  std::size_t max_upload_bytes = 256 * 1024 * 1024;  // one stored file (drawing sets can be large)
  std::string database;           // sqlite:PATH or postgres://…; empty = sqlite:<data>/veridraft.db
  unsigned threads = 4;           // I/O threads (handlers run on them)
  unsigned signin_failures = 10;  // failed sign-ins per account per 15 minutes
  // Keys; empty = generated into the data folder on first start.
  std::string publishable_key;
  std::string secret_key;
  std::string jwt_secret;
  // Mail: SMTP when smtp_url is set, else files in <data>/outbox.
  std::string smtp_url;
  std::string smtp_user;
  std::string smtp_password;
  std::string mail_from = "Veridraft <no-reply@veridraft.local>";
  // OAuth providers, enabled when their client id is set.
  struct OAuth {
    std::string client_id, client_secret, authorize_url, token_url, userinfo_url;
  };
  OAuth google{"", "", "https://accounts.google.com/o/oauth2/v2/auth", "https://oauth2.googleapis.com/token",
               "https://openidconnect.googleapis.com/v1/userinfo"};
  OAuth kakao{"", "", "https://kauth.kakao.com/oauth/authorize", "https://kauth.kakao.com/oauth/token",
              "https://kapi.kakao.com/v2/user/me"};
};

// Parses argv. Returns the settings, or nothing after printing help or an error (exit_code says
// which exit status the program should end with).
std::optional<Settings> parse_settings(int argc, const char* const* argv, int& exit_code);

// "host:port" → parts. Returns nothing for a missing or out-of-range port.
std::optional<std::pair<std::string, unsigned short>> split_listen_address(const std::string& text);

}  // namespace veridraft::app
