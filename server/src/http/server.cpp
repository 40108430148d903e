#include "http/server.hpp"

#include <spdlog/spdlog.h>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http/file_body.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "crypto/tokens.hpp"
#include "functions/link_token_scrubber.hpp"

namespace veridraft::http {
namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::ip::tcp;
using std::chrono::seconds;

struct Server::Shared {
  Shared(const Router& router, ServerOptions options) : router(router), options(std::move(options)) {}
  const Router& router;
  ServerOptions options;
  std::mutex mutex;
  std::size_t open = 0;
  std::unordered_map<std::string, std::size_t> per_address;
};

namespace {

constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);
// Time allowed to hand a refusal to a client before the connection closes anyway, and to drain
// what the client still sends after it.
constexpr seconds kRefusalWriteTimeout{5};
constexpr seconds kLingerTimeout{2};

// One counted connection; the count drops when the session ends, however it ends.
class ConnectionSlot {
 public:
  ConnectionSlot(std::shared_ptr<Server::Shared> shared, std::string address)
      : shared_(std::move(shared)), address_(std::move(address)) {}
  ConnectionSlot(ConnectionSlot&& other) noexcept
      : shared_(std::move(other.shared_)), address_(std::move(other.address_)) {}
  ConnectionSlot(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(ConnectionSlot&&) = delete;
  ~ConnectionSlot() {
    if (!shared_) return;
    std::lock_guard lock{shared_->mutex};
    --shared_->open;
    if (address_.empty()) return;
    if (const auto found = shared_->per_address.find(address_); found != shared_->per_address.end()) {
      if (--found->second == 0) shared_->per_address.erase(found);
    }
  }

 private:
  std::shared_ptr<Server::Shared> shared_;
  std::string address_;  // empty: not counted per address (a trusted proxy)
};

// A fixed deadline for reading one request: when it passes, the pending read is cancelled (the
// socket stays open, so the client still gets its 408). Lives on the connection's strand.
class RequestDeadline {
 public:
  RequestDeadline(beast::tcp_stream& stream, std::chrono::steady_clock::time_point at)
      : timer_(stream.get_executor()), state_(std::make_shared<State>(State{&stream.socket(), false})) {
    arm(at);
  }
  RequestDeadline(const RequestDeadline&) = delete;
  RequestDeadline& operator=(const RequestDeadline&) = delete;
  ~RequestDeadline() {
    state_->socket = nullptr;  // a completion already queued finds nothing to cancel
    timer_.cancel();
  }
  void arm(std::chrono::steady_clock::time_point at) {
    timer_.expires_at(at);
    timer_.async_wait([state = state_](const boost::system::error_code& error) {
      if (error || !state->socket) return;
      state->expired = true;
      boost::system::error_code ignored;
      state->socket->cancel(ignored);
    });
  }
  bool expired() const { return state_->expired; }

 private:
  struct State {
    tcp::socket* socket;
    bool expired;
  };
  asio::steady_timer timer_;
  std::shared_ptr<State> state_;
};

enum class Admission { admitted, server_full, address_full };

Admission admit_connection(Server::Shared& shared, const std::string& address) {
  std::lock_guard lock{shared.mutex};
  if (shared.open >= shared.options.max_connections) return Admission::server_full;
  if (!address.empty()) {
    auto& count = shared.per_address[address];
    if (count >= shared.options.max_connections_per_address) {
      if (count == 0) shared.per_address.erase(address);
      return Admission::address_full;
    }
    ++count;
  }
  ++shared.open;
  return Admission::admitted;
}

Response refusal(Status status, std::string_view code, const std::string& message) {
  Request shell{Verb::get, "/", 11};
  shell.keep_alive(false);
  return json_error(shell, status, code, message);
}

// Answers, then closes gently: the client may still be sending a body we refused to read, and a
// close with unread bytes resets the connection, which can destroy the answer before the client
// reads it. So: stop sending, then read and drop what still arrives, for a short while at most.
asio::awaitable<void> write_and_close(beast::tcp_stream& stream, Response response) {
  stream.expires_after(kRefusalWriteTimeout);
  auto [write_error, written] = co_await beast::async_write(stream, std::move(response.message()), use_tuple);
  beast::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
  if (write_error) co_return;
  stream.expires_after(kLingerTimeout);
  std::array<char, 16 * 1024> scratch;
  for (;;) {
    auto [read_error, received] = co_await stream.async_read_some(asio::buffer(scratch), use_tuple);
    if (read_error) break;
  }
}

// The answer to a request that could not be read whole, or nothing when the connection just ended.
std::optional<Response> read_failure(const beast::error_code& error, const ServerOptions& options,
                                     std::size_t body_limit, bool upload) {
  if (error == beast_http::error::end_of_stream || error == asio::error::operation_aborted ||
      error == asio::error::connection_reset || error == asio::error::eof) {
    return std::nullopt;
  }
  if (error == beast::error::timeout) {
    const int limit = upload ? options.upload_timeout_seconds : options.request_timeout_seconds;
    return refusal(Status::request_timeout, "408",
                   "The request did not arrive within " + std::to_string(limit) + " seconds");
  }
  if (error == beast_http::error::body_limit) {
    return refusal(Status::payload_too_large, "413",
                   "The request body is larger than this server accepts (" + std::to_string(body_limit) + " bytes)");
  }
  if (error == beast_http::error::header_limit) {
    return refusal(Status::request_header_fields_too_large, "431",
                   "The request header is larger than this server accepts (" +
                       std::to_string(options.max_header_bytes) + " bytes)");
  }
  return refusal(Status::bad_request, "400", "Malformed request");
}

template <class Work>
Response guarded(std::string_view what, Work&& work) {
  try {
    return work();
  } catch (const std::exception& error) {
    spdlog::error("[http] {} failed: {}", what, error.what());
  }
  return refusal(Status::internal_server_error, "500", "Internal server error");
}

asio::awaitable<void> run_session(beast::tcp_stream stream, std::shared_ptr<Server::Shared> shared, ConnectionSlot slot,
                                  asio::ip::address peer) {
  (void)slot;  // held for the session's lifetime
  const auto& options = shared->options;
  const Router& router = shared->router;
  beast::flat_buffer buffer;
  for (;;) {
    // Idle between requests: wait for the next request's first byte.
    if (buffer.size() == 0) {
      stream.expires_after(seconds(options.idle_timeout_seconds));
      auto [idle_error, received] = co_await stream.async_read_some(buffer.prepare(4096), use_tuple);
      if (idle_error) break;
      buffer.commit(received);
    }
    const auto started = std::chrono::steady_clock::now();
    // One deadline for the whole request, set once: trickling bytes does not extend it.
    stream.expires_never();
    RequestDeadline deadline{stream, started + seconds(options.request_timeout_seconds)};
    beast_http::request_parser<beast_http::empty_body> header_parser;
    header_parser.header_limit(static_cast<std::uint32_t>(options.max_header_bytes));
    // The declared length is checked below, against the limit of the route the header names.
    header_parser.body_limit(boost::none);
    auto [header_error, header_bytes] =
        co_await beast_http::async_read_header(stream, buffer, header_parser, use_tuple);
    if (header_error) {
      if (deadline.expired()) header_error = beast::error::timeout;
      if (auto answer = read_failure(header_error, options, options.max_body_bytes, false)) {
        co_await write_and_close(stream, std::move(*answer));
      }
      break;
    }

    Request request{header_parser.get().base()};
    request.erase(kPeerHeader);
    request.set(kPeerHeader, options.proxies->client_address(peer, request["X-Forwarded-For"]));
    const std::string method{request.method_string()};
    // The query string can carry tokens: only the path is logged.
    const std::string path{target_path(request.target())};

    if (beast::websocket::is_upgrade(request)) {
      if (const auto* upgrade = router.upgrade_for(path)) {
        stream.expires_never();
        (*upgrade)(stream.release_socket(), std::move(request));
        co_return;
      }
    }

    Response response = refusal(Status::internal_server_error, "500", "Internal server error");
    std::string_view route_label = "static";
    if (const auto* route = router.streaming_for(request)) {
      route_label = route->prefix;
      // An upload: decided on the header, then its body goes to a file, never to memory.
      deadline.arm(started + seconds(options.upload_timeout_seconds));
      const auto declared = header_parser.content_length();
      std::optional<Response> refused;
      // A refusal closes the connection (the body stays unread): its answer must say so.
      const bool keep_alive = request.keep_alive();
      request.keep_alive(false);
      try {
        refused = route->admit(request);
        request.keep_alive(keep_alive);
      } catch (const std::exception& error) {
        spdlog::error("[http] admitting an upload to {} failed: {}", path, error.what());
        refused = refusal(Status::internal_server_error, "500", "Internal server error");
      }
      if (refused) {
        // The body stays unread: the connection closes after the answer.
        co_await write_and_close(stream, std::move(*refused));
        break;
      }
      const std::size_t body_limit =
          route->body_limit ? std::min(route->max_body_bytes, route->body_limit(request)) : route->max_body_bytes;
      if (declared && *declared > body_limit) {
        auto answer = read_failure(beast_http::error::body_limit, options, body_limit, true);
        co_await write_and_close(stream, std::move(*answer));
        break;
      }
      const auto body_file = options.spool_dir / (crypto::random_uuid() + ".upload");
      beast_http::request_parser<beast_http::file_body> body_parser{std::move(header_parser)};
      // Counted as the bytes arrive too: a chunked body declares no length.
      body_parser.body_limit(body_limit);
      beast::error_code open_error;
      body_parser.get().body().open(body_file.c_str(), beast::file_mode::write_new, open_error);
      if (open_error) {
        spdlog::error("[http] cannot spool an upload to {}: {}", body_file.string(), open_error.message());
        Response answer = refusal(Status::insufficient_storage, "507", "The upload cannot be stored now");
        co_await write_and_close(stream, std::move(answer));
        break;
      }
      beast::error_code body_error;
      while (!body_error && !body_parser.is_done()) {
        std::tie(body_error, std::ignore) =
            co_await beast_http::async_read_some(stream, buffer, body_parser, use_tuple);
      }
      body_parser.get().body().close();
      std::error_code ignored;
      if (body_error && deadline.expired()) body_error = beast::error::timeout;
      if (body_error) {
        std::filesystem::remove(body_file, ignored);
        if (auto answer = read_failure(body_error, options, body_limit, true)) {
          co_await write_and_close(stream, std::move(*answer));
        }
        break;
      }
      request.keep_alive(body_parser.get().keep_alive());
      response = guarded(path, [&] { return route->handle(std::move(request), body_file); });
      std::filesystem::remove(body_file, ignored);
    } else {
      beast_http::request_parser<beast_http::string_body> parser{std::move(header_parser)};
      parser.body_limit(options.max_body_bytes);
      const auto declared = parser.content_length();
      beast::error_code body_error =
          declared && *declared > options.max_body_bytes ? beast_http::error::body_limit : beast::error_code{};
      while (!body_error && !parser.is_done()) {
        std::tie(body_error, std::ignore) = co_await beast_http::async_read_some(stream, buffer, parser, use_tuple);
      }
      if (body_error && deadline.expired()) body_error = beast::error::timeout;
      if (body_error) {
        if (auto answer = read_failure(body_error, options, options.max_body_bytes, false)) {
          co_await write_and_close(stream, std::move(*answer));
        }
        break;
      }
      request.body() = std::move(parser.get().body());
      request.keep_alive(parser.get().keep_alive());
      route_label = router.route_label(path);
      response = router.handle(std::move(request));
    }

    const bool keep_alive = response.message().keep_alive();
    // Answers (drawings among them) may be large and the line slow: the upload time applies.
    stream.expires_after(seconds(options.upload_timeout_seconds));
    auto [write_error, written] = co_await beast::async_write(stream, std::move(response.message()), use_tuple);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    const auto micros = elapsed.count();
    if (options.on_answered) options.on_answered(route_label, response.status(), elapsed);
    // Link pages carry their secret in the path ("/share/<token>"): the log keeps only the kind.
    spdlog::info("[http] method={} path={} status={} bytes={} us={}", method, functions::scrub_link_tokens(path),
                 response.status(), written, micros);
    if (write_error || !keep_alive) break;
  }
  beast::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

asio::awaitable<void> refuse_connection(beast::tcp_stream stream, Admission admission) {
  // Built before the co_await: GCC 12 destroys a temporary of a conditional in an awaited call twice.
  Response answer =
      admission == Admission::server_full
          ? refusal(Status::service_unavailable, "503", "The server is at its connection limit: try again shortly")
          : refusal(Status::too_many_requests, "429",
                    "Too many open connections from your address: close some and retry");
  co_await write_and_close(stream, std::move(answer));
}

asio::awaitable<void> accept_loop(tcp::acceptor& acceptor, std::shared_ptr<Server::Shared> shared) {
  asio::steady_timer pause{acceptor.get_executor()};
  std::chrono::milliseconds backoff{0};
  for (;;) {
    // Each connection gets its own strand: handlers run on several threads.
    auto [error, accepted] = co_await acceptor.async_accept(asio::make_strand(acceptor.get_executor()), use_tuple);
    if (error == asio::error::operation_aborted || !acceptor.is_open()) co_return;
    if (error) {
      // Out of descriptors or memory: accepting again at once would spin the thread. Wait, longer
      // each time, until connections close.
      backoff = std::clamp(backoff * 2, std::chrono::milliseconds(10), std::chrono::milliseconds(1000));
      spdlog::warn("[http] accept failed: {}; pausing {} ms", error.message(), backoff.count());
      pause.expires_after(backoff);
      co_await pause.async_wait(use_tuple);
      continue;
    }
    backoff = std::chrono::milliseconds(0);
    beast::error_code peer_error;
    const auto peer = accepted.remote_endpoint(peer_error).address();
    if (peer_error) continue;  // already gone
    const std::string counted = shared->options.proxies->trusted(peer) ? std::string{} : peer.to_string();
    const auto executor = accepted.get_executor();
    beast::tcp_stream stream{std::move(accepted)};
    const Admission admission = admit_connection(*shared, counted);
    if (admission != Admission::admitted) {
      spdlog::warn("[http] connection from {} refused: {}", peer.to_string(),
                   admission == Admission::server_full ? "server full" : "address full");
      asio::co_spawn(executor, refuse_connection(std::move(stream), admission), asio::detached);
      continue;
    }
    asio::co_spawn(executor, run_session(std::move(stream), shared, ConnectionSlot{shared, counted}, peer),
                   asio::detached);
  }
}

}  // namespace

Server::Server(asio::io_context& io, const Router& router, ServerOptions options)
    : io_(io), shared_(std::make_shared<Shared>(router, std::move(options))), acceptor_(io) {
  if (shared_->options.spool_dir.empty()) shared_->options.spool_dir = std::filesystem::temp_directory_path();
  std::filesystem::create_directories(shared_->options.spool_dir);
}

Server::~Server() = default;

tcp::endpoint Server::listen(const std::string& host, unsigned short port) {
  const tcp::endpoint endpoint{asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host), port};
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(tcp::acceptor::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(asio::socket_base::max_listen_connections);
  asio::co_spawn(io_, accept_loop(acceptor_, shared_), asio::detached);
  return acceptor_.local_endpoint();
}

void Server::stop() {
  boost::system::error_code ignored;
  acceptor_.close(ignored);
}

}  // namespace veridraft::http
