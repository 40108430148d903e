// veridraft-server: the backend the client speaks to (auth, REST, procedures, functions) and the
// web client itself.
#include <spdlog/spdlog.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <thread>

#include "agents/agent_procedures.hpp"
#include "agents/event_subscriptions.hpp"
#include "agents/subscription_route.hpp"
#include "agents/webhook_outbox.hpp"
#include "ai/ai_routes.hpp"
#include "api/service_context.hpp"
#include "app/client_config.hpp"
#include "app/keys.hpp"
#include "app/retention_sweep.hpp"
#include "app/settings.hpp"
#include "app/version_manifest.hpp"
#include "auth/auth_routes.hpp"
#include "db/database.hpp"
#include "db/migrations.hpp"
#include "domain/chat/chat_procedures.hpp"
#include "domain/feedback/submit_voc.hpp"
#include "domain/forms/approval_procedures.hpp"
#include "domain/markups/markup_procedures.hpp"
#include "domain/notify/notification_mail.hpp"
#include "domain/notify/notification_procedures.hpp"
#include "domain/orgs/org_procedures.hpp"
#include "domain/projects/invitations.hpp"
#include "domain/projects/project_procedures.hpp"
#include "domain/settings/user_settings.hpp"
#include "domain/sharing/external_tokens.hpp"
#include "domain/sharing/share_links.hpp"
#include "domain/sheets/calibration_procedure.hpp"
#include "domain/sheets/version_procedures.hpp"
#include "domain/workflows/change_order_procedures.hpp"
#include "domain/workflows/issue_procedures.hpp"
#include "domain/workflows/rfi_procedures.hpp"
#include "domain/workflows/submittal_procedures.hpp"
#include "functions/function_routes.hpp"
#include "http/content_security_policy.hpp"
#include "http/cors.hpp"
#include "http/router.hpp"
#include "http/server.hpp"
#include "http/static_files.hpp"
#include "mail/local_mailbox.hpp"
#include "mcp/mcp_route.hpp"
#include "ops/backup_command.hpp"
#include "ops/metrics.hpp"
#include "ops/ops_routes.hpp"
#include "realtime/hub.hpp"
#include "realtime/peer_link.hpp"
#include "realtime/realtime_route.hpp"
#include "realtime/session.hpp"
#include "releases/release_files.hpp"
#include "rest/rest_routes.hpp"
#include "schema/catalog.hpp"
#include "storage/object_store.hpp"
#include "storage/removal_sweep.hpp"
#include "storage/signed_urls.hpp"
#include "storage/storage_routes.hpp"
#include "veridraft/version.hpp"

namespace {

// Resolves the running executable through the /proc/self/exe link; when that link can't be read,
// it falls back to argv0 made absolute against the current working directory. The web client
// folder is then taken two levels above the executable.
std::filesystem::path default_client_dir(const char* argv0) {
  std::error_code error;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) exe = std::filesystem::absolute(argv0, error);
  // build/server/veridraft-server → build/client
  return exe.parent_path().parent_path() / "client";
}

std::string printable_address(const boost::asio::ip::tcp::endpoint& endpoint) {
  const auto address = endpoint.address();
  return "http://" + (address.is_v6() ? "[" + address.to_string() + "]" : address.to_string()) + ":" +
         std::to_string(endpoint.port());
}

// Builds one provider for google and one for kakao from their settings blocks, whether or not a
// client id is filled in. The lambda moves the name in and copies the five OAuth fields in the
// order OAuthProvider expects.
std::vector<veridraft::auth::OAuthProvider> oauth_providers(const veridraft::app::Settings& settings) {
  const auto provider = [](std::string name, const veridraft::app::Settings::OAuth& oauth) {
    return veridraft::auth::OAuthProvider{std::move(name),     oauth.client_id, oauth.client_secret,
                                          oauth.authorize_url, oauth.token_url, oauth.userinfo_url};
  };
  return {provider("google", settings.google), provider("kakao", settings.kakao)};
}

}  // namespace

// Order matters throughout. The data folder comes first, then keys, the database and migrations.
// The server listens before the service context is built, so the bound address can supply
// public_url. Procedures are registered before the routes that take the registry. Background
// sweepers start before io.run, and every object that a route or gauge holds by reference lives in
// this try block until all io threads have joined.
int main(int argc, char** argv) {
  using namespace veridraft;
  // The backup command is checked before settings are parsed, so it runs with its own arguments
  // and never opens the port or builds the server.
  if (ops::is_backup_command(argc, argv)) return ops::run_backup_command(argc, argv);
  int exit_code = 0;
  auto settings = app::parse_settings(argc, argv, exit_code);
  // When parsing yields no settings, main returns whatever exit code parse_settings left in
  // exit_code.
  if (!settings) return exit_code;

  std::error_code error;
  // Keys, the outbox, storage, releases and app-version.json all live under this folder, so it
  // must exist before any of them is used. If it already exists, create_directories reports no
  // error.
  std::filesystem::create_directories(settings->data_dir, error);
  if (error) {
    std::cerr << "cannot create the data folder " << settings->data_dir << ": " << error.message() << "\n";
    return 1;
  }
  if (settings->client_dir.empty()) settings->client_dir = default_client_dir(argv[0]);
  // A missing index.html only warns; the server still starts and its API routes still answer.
  if (!std::filesystem::is_regular_file(settings->client_dir / "index.html", error)) {
    spdlog::warn("[app] no built web client in {} (run make build)", settings->client_dir.string());
  }

  try {
    // The data folder and any keys given in the settings are passed here. The returned keys feed
    // the service context, the URL signer, webhooks and the client config.
    const api::Keys keys = app::load_or_create_keys(
        settings->data_dir, {settings->publishable_key, settings->secret_key, settings->jwt_secret});
    db::Database database{settings->database, settings->threads + 1, schema::unique_constraint_name,
                          std::chrono::seconds(settings->query_timeout_seconds)};
    // Migrations run before any route, sweeper or dispatcher is built, so every later query meets
    // the current schema.
    db::migrate(database);
    // The outbox is data_dir/outbox. It is the same folder the local mailbox route reads further
    // down.
    const mail::Mailer mailer{{settings->smtp_url, settings->smtp_user, settings->smtp_password,
                               settings->smtp_allow_plaintext, settings->mail_from, settings->data_dir / "outbox"}};

    // The concurrency hint equals the thread count, and exactly that many threads later call
    // io.run: the main thread plus threads - 1 workers.
    boost::asio::io_context io{static_cast<int>(settings->threads)};
    http::Router router;
    const auto metrics = std::make_shared<ops::Metrics>();
    // Checked before serving: a mistyped address is a start-up error, not a page open to all.
    const http::AddressBlocks metrics_allowed{settings->metrics_allow, "--metrics-allow"};
    // Every transaction's duration goes into the metrics. The lambda holds its own shared_ptr copy
    // of metrics.
    database.observe_transactions([metrics](std::chrono::microseconds elapsed) { metrics->record_statement(elapsed); });
    // Objects are stored under data_dir/storage. The store's spool folder is handed to the server
    // below.
    const storage::ObjectStore objects{database, settings->data_dir / "storage", settings->max_upload_bytes};
    // Timeouts are narrowed to int for the server's options. on_answered reports each answered
    // request's route, status and time to the metrics.
    http::Server server{
        io,
        router,
        {.max_body_bytes = settings->max_body_bytes,
         .idle_timeout_seconds = static_cast<int>(settings->idle_timeout_seconds),
         .request_timeout_seconds = static_cast<int>(settings->request_timeout_seconds),
         .upload_timeout_seconds = static_cast<int>(settings->upload_timeout_seconds),
         .max_connections = settings->max_connections,
         .max_connections_per_address = settings->max_connections_per_address,
         .proxies = std::make_shared<http::TrustedProxies>(settings->trusted_proxies),
         .spool_dir = objects.spool_dir(),
         .on_answered = [metrics](std::string_view route, unsigned status, std::chrono::microseconds elapsed) {
           metrics->record_request(route, status, elapsed);
         }}};
    // The endpoint returned here is used both for the printed address and as the default public
    // URL.
    const auto endpoint = server.listen(settings->listen_host, settings->listen_port);
    const std::string address = printable_address(endpoint);
    if (settings->public_url.empty()) settings->public_url = address;
    while (settings->public_url.ends_with('/')) settings->public_url.pop_back();

    // The context holds references to the database, keys and mailer. Its sessions pointer and
    // listeners are filled in below, before io.run starts any handler.
    api::ServiceContext context{database, keys, settings->public_url, settings->allowed_origins, mailer, {}};
    const auth::SessionPolicy session_policy{
        .idle = std::chrono::hours(settings->session_idle_hours),
        .lifetime = std::chrono::hours(settings->session_lifetime_hours),
        .reuse_grace = std::chrono::seconds(settings->refresh_reuse_grace_seconds)};
    // Sessions are checked at the configured interval. The check object is local to this block and
    // outlives every request because io.run returns inside the same block.
    const api::SessionCheck sessions{database, std::chrono::seconds(settings->session_check_seconds),
                                     std::chrono::hours(settings->session_lifetime_hours)};
    context.sessions = &sessions;
    // Every procedure is registered before rest_routes and mcp_route receive the registry by
    // reference; registering one after io.run starts would race with running requests. Invitation
    // and org procedures also get the keys.
    rpc::Registry procedures;
    domain::register_markup_procedures(procedures);
    domain::register_calibration_procedure(procedures);
    domain::register_project_procedures(procedures);
    domain::register_invitation_procedures(procedures, context.keys);
    domain::register_version_procedures(procedures);
    domain::register_feedback_procedures(procedures);
    domain::register_notification_procedures(procedures);
    domain::register_share_link_procedures(procedures);
    domain::register_user_settings_procedures(procedures);
    domain::register_chat_procedures(procedures);
    domain::register_issue_procedures(procedures);
    domain::register_rfi_procedures(procedures);
    domain::register_submittal_procedures(procedures);
    domain::register_change_order_procedures(procedures);
    domain::register_external_link_procedures(procedures);
    domain::register_approval_procedures(procedures);
    agents::register_agent_procedures(procedures);
    agents::register_subscription_procedures(procedures);
    domain::register_org_procedures(procedures, context.keys);

    // Every entry is reduced to its origin with origin_of, so a public URL with a path still
    // matches the browser's Origin header.
    std::vector<std::string> cors_origins{api::origin_of(settings->public_url)};
    for (const auto& origin : settings->allowed_origins) cors_origins.push_back(api::origin_of(origin));
    // The desktop program serves the client from its own scheme; no web page can claim that origin.
    cors_origins.emplace_back("veridraft://app");
    const auth::AuthOptions auth_options{.signin_failures = settings->signin_failures,
                                         .signin_failures_per_address = settings->signin_failures_per_address,
                                         .mailer_autoconfirm = settings->mailer_autoconfirm,
                                         .sessions = session_policy};
    // The auth routes get the OAuth providers, the sign-in failure limits and the session policy
    // also used by the retention sweeper.
    router.add("/auth/v1",
               http::with_cors(auth::auth_routes(context, oauth_providers(*settings), auth_options), cors_origins));
    const rest::QueryLimits query_limits{.max_query_bytes = settings->max_query_bytes,
                                         .max_filter_depth = settings->max_filter_depth,
                                         .max_filter_conditions = settings->max_filter_conditions,
                                         .max_select_columns = settings->max_select_columns,
                                         .rows_default = settings->rows_default,
                                         .rows_max = settings->rows_max};
    // REST limits cap query size, filter depth and conditions, selected columns, and default and
    // maximum row counts.
    router.add("/rest/v1", http::with_cors(rest::rest_routes(context, procedures, query_limits), cors_origins));
    // Outside programs send no browser origin: the endpoint is reached with an API token alone.
    router.add(mcp::kMcpPath, mcp::mcp_route(context, procedures));
    router.add(agents::kOutboxDispatchPath,
               http::with_cors(agents::subscription_route(context, settings->webhook_allow_loopback), cors_origins));
    // Registered as a listener by address: it must outlive the context, which holds only the
    // pointer.
    agents::WebhookEvents webhook_events{database};
    context.listeners.push_back(&webhook_events);
    // The dispatcher polls at the webhook interval, retries from retry_base, and follows the same
    // loopback setting as the subscription route.
    agents::WebhookDispatcher webhooks{database,
                                       keys,
                                       {.poll = std::chrono::seconds(settings->webhook_seconds),
                                        .retry_base = std::chrono::seconds(settings->webhook_retry_seconds),
                                        .allow_loopback = settings->webhook_allow_loopback}};
    // Each background job started here is stopped again in the signal handler before io.stop.
    webhooks.start();
    // Signed storage URLs reuse the JWT secret, so changing that secret also voids URLs already
    // handed out.
    const storage::UrlSigner url_signer{keys.jwt_secret};
    // RemovalSweeper, RetentionSweeper and NotificationMailSweeper run on the io executor and
    // therefore only make progress once io.run is called below.
    storage::RemovalSweeper removals{objects, io.get_executor(),
                                     std::chrono::seconds(settings->external_upload_grace_seconds)};
    removals.start();
    app::RetentionSweeper retention{database, session_policy, io.get_executor()};
    retention.start();
    domain::NotificationMailSweeper notification_mail{database, mailer, settings->public_url, io.get_executor(),
                                                      std::chrono::seconds(settings->notification_mail_seconds)};
    notification_mail.start();
    // storage_routes returns two handlers: api goes under the storage prefix, and uploads is added
    // as a streaming handler.
    auto storage_routes = storage::storage_routes(context, objects, url_signer, settings->max_upload_bytes);
    router.add(storage::kStoragePrefix, http::with_cors(std::move(storage_routes.api), cors_origins));
    router.add_streaming(http::with_cors(std::move(storage_routes.uploads), cors_origins));
    router.add("/functions/v1",
               http::with_cors(functions::function_routes(context, objects, url_signer, settings->error_reports_per_day,
                                                          {settings->kma_service_key, settings->kma_base_url}),
                               cors_origins));
    // AI calls in flight are capped at half the threads, but never below one: 1 thread gives 1,
    // and 8 threads give 4.
    router.add(ai::kAiPrefix,
               http::with_cors(ai::ai_routes(context, {.url = settings->ai_url,
                                                       .key = settings->ai_key,
                                                       .model = settings->ai_model,
                                                       .timeout = std::chrono::seconds(settings->ai_timeout_seconds),
                                                       .max_request_bytes = settings->ai_max_request_bytes,
                                                       .requests_per_minute = settings->ai_requests_per_minute,
                                                       .max_calls_in_flight = std::max(1U, settings->threads / 2)}),
                               cors_origins));
    // The per-socket queue limit never drops below 64 KiB: a setting of 1000 becomes 65536.
    realtime::Session::limit_queued_bytes(std::max<std::size_t>(settings->realtime_queue_bytes, 64 * 1024));
    realtime::Hub hub{context, io.get_executor()};
    context.listeners.push_back(&hub);
    // On PostgreSQL several instances may serve the same data: they share realtime events.
    std::unique_ptr<realtime::PeerLink> peers;
    // Only on PostgreSQL does a PeerLink relay hub events to other instances. A SQLite server
    // keeps its events to itself.
    if (database.dialect() == db::Dialect::postgres) {
      peers = std::make_unique<realtime::PeerLink>(hub, io.get_executor(), settings->database);
      hub.set_relay(peers.get());
      peers->start();
    }
    router.add_upgrade(realtime::kRealtimePath, realtime::realtime_route(hub, context.keys));
    // Gauges and counters are read through lambdas each time metrics are produced. The ones that
    // capture hub, database, objects or mailer by reference rely on those locals outliving io.run.
    metrics->add_gauge("veridraft_realtime_sockets", "Open realtime sockets.",
                       [] { return static_cast<double>(realtime::Session::totals().sockets); });
    metrics->add_gauge("veridraft_realtime_queued_bytes", "Bytes waiting to be sent on realtime sockets.",
                       [] { return static_cast<double>(realtime::Session::totals().queued_bytes); });
    metrics->add_gauge("veridraft_realtime_channels", "Realtime channels with a subscriber or a presence.",
                       [&hub] { return static_cast<double>(hub.channel_count()); });
    metrics->add_gauge("veridraft_db_pool_connections", "Database connections of the pool.",
                       [&database] { return static_cast<double>(database.pool_use().size); });
    metrics->add_gauge("veridraft_db_pool_idle", "Free database connections of the pool.",
                       [&database] { return static_cast<double>(database.pool_use().idle); });
    metrics->add_gauge("veridraft_db_pool_waiting", "Requests waiting for a database connection.",
                       [&database] { return static_cast<double>(database.pool_use().waiting); });
    metrics->add_gauge(
        "veridraft_upload_quarantine_objects", "Uploads waiting in quarantine for their content check.",
        [&objects] { return static_cast<double>(objects.count_with_prefix(storage::kDrawingsBucket, "quarantine/")); });
    metrics->add_gauge("veridraft_mail_outbox_files", "Mails waiting in the outbox folder (no SMTP server is set).",
                       [&mailer] { return static_cast<double>(mailer.outbox_size()); });
    metrics->add_counter("veridraft_mail_sent_total", "Mails sent, or queued in the outbox, since start.",
                         [] { return static_cast<double>(mail::Mailer::totals().sent); });
    metrics->add_counter("veridraft_mail_failed_total", "Mails that could not be sent since start.",
                         [] { return static_cast<double>(mail::Mailer::totals().failed); });
    // The metrics route only serves the address blocks already checked at start-up.
    router.add(ops::kMetricsPath, ops::metrics_route(metrics, metrics_allowed));
    router.add(ops::kReadinessPath, ops::readiness_route(database, settings->data_dir / "storage"));
    // Without SMTP, on a machine of its own, the outbox is readable as a page (never on a shared address).
    const bool local_mailbox = settings->smtp_url.empty() && mail::loopback_host(settings->listen_host);
    // mailbox_url stays empty when no local mailbox is served. The client config receives it
    // either way.
    const std::string mailbox_url = local_mailbox ? settings->public_url + std::string{mail::kLocalMailboxPath} : "";
    if (local_mailbox) {
      router.add(std::string{mail::kLocalMailboxPath}, mail::local_mailbox_route(settings->data_dir / "outbox"));
    }
    router.add(
        "/client-config.json",
        http::with_cors(app::client_config_route(settings->public_url, keys.publishable, mailbox_url), cors_origins));

    router.add("/app-version.json",
               http::with_cors(app::version_manifest_route(settings->data_dir / "app-version.json"), cors_origins));

    // The Content-Security-Policy connect list takes the public URL, its websocket form and each
    // allowed origin as given; unlike the CORS list, they are not passed through origin_of.
    std::vector<std::string> connect_origins{settings->public_url, http::websocket_origin(settings->public_url)};
    for (const auto& origin : settings->allowed_origins) connect_origins.push_back(origin);
    router.add(releases::kReleasesPrefix, releases::ReleaseFiles{settings->data_dir / "releases"});
    // Any path no route claims is served from the built client folder with the
    // Content-Security-Policy header.
    router.set_fallback(http::StaticFiles{settings->client_dir, http::content_security_policy(connect_origins)});

    // On SIGINT or SIGTERM the handler stops the server, the peer link if any, the three sweepers
    // and the webhook dispatcher, then io.stop makes every io.run return.
    boost::asio::signal_set signals{io, SIGINT, SIGTERM};
    signals.async_wait([&](const boost::system::error_code&, int) {
      spdlog::info("[app] stopping");
      server.stop();
      if (peers) peers->stop();
      removals.stop();
      retention.stop();
      notification_mail.stop();
      webhooks.stop();
      io.stop();
    });

    spdlog::info("[app] veridraft-server {} data={} database={} threads={}", engine_version(),
                 settings->data_dir.string(), settings->database.starts_with("sqlite:") ? "sqlite" : "postgres",
                 settings->threads);
    // Scripts and tests wait for the first line.
    std::printf("Veridraft is running at %s\nPublishable key: %s\n", address.c_str(), keys.publishable.c_str());
    // The mailbox line is printed only for a local mailbox, after the address and key lines that
    // scripts wait for.
    if (local_mailbox) std::printf("Mail (no SMTP server configured): %s\n", mailbox_url.c_str());
    // Flushing makes the lines visible at once when stdout is a pipe rather than a terminal.
    std::fflush(stdout);
    std::vector<std::thread> workers;
    // With threads = 1 no worker is created and the main thread alone runs io; with 4, three
    // workers join it.
    for (unsigned i = 1; i < settings->threads; ++i) workers.emplace_back([&io] { io.run(); });
    io.run();
    // Workers are joined before the try block ends, so no thread still runs while the locals it
    // refers to are destroyed.
    for (auto& worker : workers) worker.join();
  } catch (const std::exception& failure) {
    // Any exception from setup or from running the io loop ends the program with exit code 1 after
    // one line on stderr.
    std::cerr << "veridraft-server: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
