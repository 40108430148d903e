#include "app/settings.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <iostream>

namespace veridraft::app {

std::optional<std::pair<std::string, unsigned short>> split_listen_address(const std::string& text) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return std::nullopt;
  unsigned port = 0;
  const char* first = text.data() + colon + 1;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, port);
  if (error != std::errc{} || end != last || port > 65535) return std::nullopt;
  std::string host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return std::make_pair(host, static_cast<unsigned short>(port));
}

std::optional<Settings> parse_settings(int argc, const char* const* argv, int& exit_code) {
  Settings settings;
  CLI::App cli{"veridraft-server: the Veridraft backend and web client server"};
  cli.set_config("--config", "", "Settings file (TOML or INI: key = value)");

  std::string listen = settings.listen_host + ":" + std::to_string(settings.listen_port);
  std::string data_dir = settings.data_dir.string();
  std::string client_dir;
  cli.add_option("--listen", listen, "Address to listen on, host:port")->envname("VERIDRAFT_LISTEN");
  cli.add_option("--data", data_dir, "Data folder (database, files, keys)")->envname("VERIDRAFT_DATA");
  cli.add_option("--client", client_dir, "Folder of the built web client")->envname("VERIDRAFT_CLIENT_DIR");
  cli.add_option("--public-url", settings.public_url, "Address browsers use to reach this server")
      ->envname("VERIDRAFT_PUBLIC_URL");
  cli.add_option("--allowed-origin", settings.allowed_origins, "Extra client origin allowed by CORS")
      ->envname("VERIDRAFT_ALLOWED_ORIGINS")
      ->delimiter(',');
  cli.add_option("--max-body-bytes", settings.max_body_bytes, "Largest request body accepted")
      ->envname("VERIDRAFT_MAX_BODY_BYTES");
  cli.add_option("--max-upload-bytes", settings.max_upload_bytes, "Largest file accepted by storage")
      ->envname("VERIDRAFT_MAX_UPLOAD_BYTES");

  cli.add_option("--database", settings.database, "sqlite:PATH or postgres://user:password@host:port/db")
      ->envname("VERIDRAFT_DATABASE");
  cli.add_option("--threads", settings.threads, "Request threads")->envname("VERIDRAFT_THREADS");
  cli.add_option("--signin-failures", settings.signin_failures,
                 "Failed sign-ins allowed per account from one address in 15 minutes")
      ->envname("VERIDRAFT_SIGNIN_FAILURES");
  cli.add_option("--signin-failures-per-address", settings.signin_failures_per_address,
                 "Failed sign-ins allowed per client address in 15 minutes")
      ->envname("VERIDRAFT_SIGNIN_FAILURES_PER_ADDRESS");
  cli.add_option("--trusted-proxy", settings.trusted_proxies,
                 "Proxy address or CIDR block whose X-Forwarded-For names the client")
      ->envname("VERIDRAFT_TRUSTED_PROXIES")
      ->delimiter(',');
  cli.add_option("--metrics-allow", settings.metrics_allow,
                 "Client address or CIDR block that may read /metrics (default: this machine only)")
      ->envname("VERIDRAFT_METRICS_ALLOW")
      ->delimiter(',');
  cli.add_option("--session-idle-hours", settings.session_idle_hours, "A session unused this long ends")
      ->envname("VERIDRAFT_SESSION_IDLE_HOURS");
  cli.add_option("--session-lifetime-hours", settings.session_lifetime_hours,
                 "Every session ends this long after sign-in")
      ->envname("VERIDRAFT_SESSION_LIFETIME_HOURS");
  cli.add_option("--session-check-seconds", settings.session_check_seconds,
                 "How long a signed-out session's access tokens may still be honoured")
      ->envname("VERIDRAFT_SESSION_CHECK_SECONDS");
  cli.add_option("--refresh-reuse-grace-seconds", settings.refresh_reuse_grace_seconds,
                 "A spent refresh token used again within this is a race (refused); later it ends the session")
      ->envname("VERIDRAFT_REFRESH_REUSE_GRACE_SECONDS");
  cli.add_flag("--mailer-autoconfirm", settings.mailer_autoconfirm,
               "Sign-up gives a session at once, without confirming the e-mail address")
      ->envname("VERIDRAFT_MAILER_AUTOCONFIRM");
  cli.add_option("--max-connections", settings.max_connections, "Open connections allowed in total")
      ->envname("VERIDRAFT_MAX_CONNECTIONS");
  cli.add_option("--max-connections-per-address", settings.max_connections_per_address,
                 "Open connections allowed per client address")
      ->envname("VERIDRAFT_MAX_CONNECTIONS_PER_ADDRESS");
  cli.add_option("--request-timeout-seconds", settings.request_timeout_seconds,
                 "Time allowed to send one request (header and body)")
      ->envname("VERIDRAFT_REQUEST_TIMEOUT_SECONDS");
  cli.add_option("--upload-timeout-seconds", settings.upload_timeout_seconds, "Time allowed to send one file upload")
      ->envname("VERIDRAFT_UPLOAD_TIMEOUT_SECONDS");
  cli.add_option("--idle-timeout-seconds", settings.idle_timeout_seconds,
                 "A kept-alive connection with no new request closes after this long")
      ->envname("VERIDRAFT_IDLE_TIMEOUT_SECONDS");
  cli.add_option("--query-timeout-seconds", settings.query_timeout_seconds, "Longest database statement")
      ->envname("VERIDRAFT_QUERY_TIMEOUT_SECONDS");
  cli.add_option("--max-query-bytes", settings.max_query_bytes, "Longest query string of a REST request")
      ->envname("VERIDRAFT_MAX_QUERY_BYTES");
  cli.add_option("--max-filter-depth", settings.max_filter_depth, "Deepest nesting of or=/and= filter groups")
      ->envname("VERIDRAFT_MAX_FILTER_DEPTH");
  cli.add_option("--max-filter-conditions", settings.max_filter_conditions, "Filter conditions per REST request")
      ->envname("VERIDRAFT_MAX_FILTER_CONDITIONS");
  cli.add_option("--max-select-columns", settings.max_select_columns, "Columns one select may name")
      ->envname("VERIDRAFT_MAX_SELECT_COLUMNS");
  cli.add_option("--rows-default", settings.rows_default, "Rows answered when a read names no limit")
      ->envname("VERIDRAFT_ROWS_DEFAULT");
  cli.add_option("--rows-max", settings.rows_max, "Most rows one read answers, whatever its limit")
      ->envname("VERIDRAFT_ROWS_MAX");
  cli.add_option("--realtime-queue-bytes", settings.realtime_queue_bytes,
                 "Bytes waiting for one realtime socket before a client that stopped reading is dropped")
      ->envname("VERIDRAFT_REALTIME_QUEUE_BYTES");
  cli.add_option("--kma-service-key", settings.kma_service_key,
                 "Service key of the KMA short-term forecast (data.go.kr); empty = auto weather not configured")
      ->envname("VERIDRAFT_KMA_SERVICE_KEY");
  cli.add_option("--kma-base-url", settings.kma_base_url, "Address of the KMA short-term forecast service")
      ->envname("VERIDRAFT_KMA_BASE_URL");
  cli.add_option("--ai-url", settings.ai_url,
                 "Chat-completions endpoint of the AI model provider (OpenAI-compatible, with image input); "
                 "empty = AI not configured")
      ->envname("VERIDRAFT_AI_URL");
  cli.add_option("--ai-key", settings.ai_key, "API key of the AI model provider (sent as a bearer token)")
      ->envname("VERIDRAFT_AI_KEY");
  cli.add_option("--ai-model", settings.ai_model, "Model name asked of the AI provider")->envname("VERIDRAFT_AI_MODEL");
  cli.add_option("--ai-timeout-seconds", settings.ai_timeout_seconds, "Time allowed for one answer of the AI model")
      ->envname("VERIDRAFT_AI_TIMEOUT_SECONDS")
      ->check(CLI::Range(1u, 600u));
  cli.add_option("--ai-max-request-bytes", settings.ai_max_request_bytes, "Largest body of one AI request")
      ->envname("VERIDRAFT_AI_MAX_REQUEST_BYTES");
  cli.add_option("--ai-requests-per-minute", settings.ai_requests_per_minute, "AI requests allowed per user and minute")
      ->envname("VERIDRAFT_AI_REQUESTS_PER_MINUTE")
      ->check(CLI::Range(1u, 100000u));
  cli.add_option("--error-reports-per-day", settings.error_reports_per_day,
                 "Client error reports kept per address and day")
      ->envname("VERIDRAFT_ERROR_REPORTS_PER_DAY");
  cli.add_option("--notification-mail-seconds", settings.notification_mail_seconds,
                 "Seconds between the e-mails that gather a user's unread notifications")
      ->envname("VERIDRAFT_NOTIFICATION_MAIL_SECONDS")
      ->check(CLI::Range(1u, 86400u));
  cli.add_option("--external-upload-grace-seconds", settings.external_upload_grace_seconds,
                 "Seconds a file uploaded through an outside link may wait to be attached before it is removed")
      ->envname("VERIDRAFT_EXTERNAL_UPLOAD_GRACE_SECONDS")
      ->check(CLI::Range(1u, 30u * 86400u));
  cli.add_option("--webhook-seconds", settings.webhook_seconds, "Seconds between rounds of webhook deliveries")
      ->envname("VERIDRAFT_WEBHOOK_SECONDS")
      ->check(CLI::Range(1u, 3600u));
  cli.add_option("--webhook-retry-seconds", settings.webhook_retry_seconds,
                 "Seconds before a failed webhook delivery is first retried (each later retry waits 4 times longer)")
      ->envname("VERIDRAFT_WEBHOOK_RETRY_SECONDS")
      ->check(CLI::Range(1u, 86400u));
  cli.add_flag("--webhook-allow-loopback", settings.webhook_allow_loopback,
               "Tests only: deliver webhooks over plain HTTP and to loopback addresses");
  cli.add_option("--publishable-key", settings.publishable_key, "Publishable API key (default: generated)")
      ->envname("VERIDRAFT_PUBLISHABLE_KEY");
  cli.add_option("--secret-key", settings.secret_key, "Operator API key (default: generated)")
      ->envname("VERIDRAFT_SECRET_KEY");
  cli.add_option("--jwt-secret", settings.jwt_secret, "Access token signing secret (default: generated)")
      ->envname("VERIDRAFT_JWT_SECRET");
  cli.add_option("--smtp-url", settings.smtp_url, "SMTP server, smtp://host:port (default: data/outbox)")
      ->envname("VERIDRAFT_SMTP_URL");
  cli.add_option("--smtp-user", settings.smtp_user, "SMTP user")->envname("VERIDRAFT_SMTP_USER");
  cli.add_option("--smtp-password", settings.smtp_password, "SMTP password")->envname("VERIDRAFT_SMTP_PASSWORD");
  cli.add_option("--mail-from", settings.mail_from, "Sender of outgoing mail")->envname("VERIDRAFT_MAIL_FROM");
  cli.add_flag("--smtp-allow-plaintext", settings.smtp_allow_plaintext,
               "Send SMTP credentials even when the server offers no TLS")
      ->envname("VERIDRAFT_SMTP_ALLOW_PLAINTEXT");
  const auto add_oauth = [&](const std::string& name, Settings::OAuth& oauth) {
    std::string upper = name;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string env = "VERIDRAFT_" + upper + "_";
    cli.add_option("--" + name + "-client-id", oauth.client_id, name + " OAuth client id (enables the provider)")
        ->envname(env + "CLIENT_ID");
    cli.add_option("--" + name + "-client-secret", oauth.client_secret, name + " OAuth client secret")
        ->envname(env + "CLIENT_SECRET");
    cli.add_option("--" + name + "-authorize-url", oauth.authorize_url, name + " authorization endpoint")
        ->envname(env + "AUTHORIZE_URL");
    cli.add_option("--" + name + "-token-url", oauth.token_url, name + " token endpoint")->envname(env + "TOKEN_URL");
    cli.add_option("--" + name + "-userinfo-url", oauth.userinfo_url, name + " user info endpoint")
        ->envname(env + "USERINFO_URL");
  };
  add_oauth("google", settings.google);
  add_oauth("kakao", settings.kakao);

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    exit_code = cli.exit(error);
    return std::nullopt;
  }

  const auto address = split_listen_address(listen);
  if (!address) {
    std::cerr << "--listen: expected host:port, got \"" << listen << "\"\n";
    exit_code = 2;
    return std::nullopt;
  }
  settings.listen_host = address->first;
  settings.listen_port = address->second;
  settings.data_dir = data_dir;
  settings.client_dir = client_dir;
  if (settings.database.empty()) settings.database = "sqlite:" + (settings.data_dir / "veridraft.db").string();
  if (settings.threads == 0) settings.threads = 1;
  if (settings.signin_failures == 0) settings.signin_failures = 1;
  if (settings.signin_failures_per_address == 0) settings.signin_failures_per_address = 1;
  if (settings.rows_max == 0) settings.rows_max = 1;
  settings.rows_default = std::clamp(settings.rows_default, 1u, settings.rows_max);
  for (unsigned* at_least_one :
       {&settings.max_connections, &settings.max_connections_per_address, &settings.request_timeout_seconds,
        &settings.upload_timeout_seconds, &settings.idle_timeout_seconds, &settings.query_timeout_seconds,
        &settings.max_filter_depth, &settings.max_filter_conditions, &settings.max_select_columns,
        &settings.session_idle_hours, &settings.session_lifetime_hours}) {
    *at_least_one = std::max(*at_least_one, 1u);
  }
  exit_code = 0;
  return settings;
}

}  // namespace veridraft::app
