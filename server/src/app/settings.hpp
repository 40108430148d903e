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
  std::string database;  // sqlite:PATH or postgres://…; empty = sqlite:<data>/veridraft.db
  unsigned threads = 4;  // I/O threads (handlers run on them)
  // Sign-in: failed attempts allowed in 15 minutes per account from one address, and per address
  // over all accounts (so that nobody can lock an account from elsewhere).
  unsigned signin_failures = 10;
  unsigned signin_failures_per_address = 100;
  // Proxies whose X-Forwarded-For is believed (addresses or CIDR blocks); others' is ignored.
  std::vector<std::string> trusted_proxies;
  // Client addresses (or CIDR blocks) that may read /metrics; to others it does not exist.
  std::vector<std::string> metrics_allow{"127.0.0.1", "::1"};
  // Sessions: a refresh token dies after this long unused, and every session after its lifetime;
  // a signed-out session's access tokens stop working within session_check_seconds.
  unsigned session_idle_hours = 7 * 24;
  unsigned session_lifetime_hours = 30 * 24;
  unsigned session_check_seconds = 10;
  unsigned refresh_reuse_grace_seconds = 10;  // a second refresh of one token within this is a race, not a leak
  // Sign-up gives a session only after the address is confirmed, unless the operator turns that off.
  bool mailer_autoconfirm = false;
  // Limits per connection and request (see http::ServerOptions and rest::QueryLimits).
  unsigned max_connections = 1024;
  unsigned max_connections_per_address = 64;
  unsigned request_timeout_seconds = 60;
  unsigned upload_timeout_seconds = 3600;
  unsigned idle_timeout_seconds = 120;
  unsigned query_timeout_seconds = 15;
  std::size_t max_query_bytes = 48 * 1024;
  unsigned max_filter_depth = 8;
  unsigned max_filter_conditions = 200;
  unsigned max_select_columns = 64;
  unsigned rows_default = 1000;
  unsigned rows_max = 1000;
  // Bytes queued for one realtime socket before a client that stopped reading is dropped.
  std::size_t realtime_queue_bytes = 16 * 1024 * 1024;
  // Error reports kept per client address and day.
  unsigned error_reports_per_day = 500;
  // The national weather service's short-term forecast ("kma-weather"); no key = not configured.
  std::string kma_service_key;
  std::string kma_base_url = "https://apis.data.go.kr/1360000/VilageFcstInfoService_2.0";
  // The AI proxy's model provider: an OpenAI-compatible chat-completions endpoint with image input;
  // no URL = not configured (only the built-in drawing analyser answers). The key is sent as a
  // bearer token and never logged.
  std::string ai_url;
  std::string ai_key;
  std::string ai_model;
  unsigned ai_timeout_seconds = 60;
  std::size_t ai_max_request_bytes = 16 * 1024 * 1024;  // one request body (page image, text runs, lines)
  unsigned ai_requests_per_minute = 20;                 // per user, over all AI routes
  // How often unread notifications are gathered into one e-mail per user (who has not turned
  // e-mail notifications off).
  unsigned notification_mail_seconds = 300;
  // How long a file uploaded through an outside link may wait to be attached before it is removed
  // (its upload URL lives 15 minutes; the page attaches it at once).
  unsigned external_upload_grace_seconds = 2 * 3600;
  // Webhooks: how often due deliveries are sent, and the first retry's wait (each further one
  // waits four times longer). webhook_allow_loopback lets http:// and loopback receivers through:
  // for tests only, never on a shared server.
  unsigned webhook_seconds = 5;
  unsigned webhook_retry_seconds = 10;
  bool webhook_allow_loopback = false;
  // Keys; empty = generated into the data folder on first start.
  std::string publishable_key;
  std::string secret_key;
  std::string jwt_secret;
  // Mail: SMTP when smtp_url is set, else files in <data>/outbox.
  std::string smtp_url;
  std::string smtp_user;
  std::string smtp_password;
  std::string mail_from = "Veridraft <no-reply@veridraft.local>";
  bool smtp_allow_plaintext = false;  // send SMTP credentials without TLS (a trusted local relay)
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
