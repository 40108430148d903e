#include "http/server.hpp"

#include <spdlog/spdlog.h>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <algorithm>
#include <chrono>
#include <tuple>

namespace veridraft::http {
namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::ip::tcp;

namespace {

constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);

std::size_t largest_body_limit(const ServerOptions& options) {
  std::size_t largest = options.max_body_bytes;
  for (const auto& [prefix, limit] : options.body_limits_by_prefix) largest = std::max(largest, limit);
  return largest;
}

std::size_t body_limit_for(const ServerOptions& options, std::string_view path) {
  for (const auto& [prefix, limit] : options.body_limits_by_prefix) {
    if (path.starts_with(prefix)) return limit;
  }
  return options.max_body_bytes;
}

asio::awaitable<void> run_session(tcp::socket socket, const Router& router, ServerOptions options) {
  beast::tcp_stream stream{std::move(socket)};
  beast::flat_buffer buffer;
  for (;;) {
    beast_http::request_parser<beast_http::string_body> parser;
    parser.body_limit(largest_body_limit(options));
    parser.header_limit(static_cast<std::uint32_t>(options.max_header_bytes));
    stream.expires_after(std::chrono::seconds(options.idle_timeout_seconds));
    auto [read_error, read_bytes] = co_await beast_http::async_read_header(stream, buffer, parser, use_tuple);
    if (!read_error) {
      // The header says which limit applies: refuse a declared length over it before reading.
      const std::size_t limit = body_limit_for(options, target_path(parser.get().target()));
      const auto declared = parser.content_length();
      if (declared && *declared > limit) {
        read_error = beast_http::error::body_limit;
      } else {
        parser.body_limit(limit);
        // The time-out counts idleness, not the whole body: a large upload on a slow line goes on
        // as long as bytes keep coming.
        while (!read_error && !parser.is_done()) {
          stream.expires_after(std::chrono::seconds(options.idle_timeout_seconds));
          std::tie(read_error, read_bytes) = co_await beast_http::async_read_some(stream, buffer, parser, use_tuple);
        }
      }
    }
    if (read_error == beast_http::error::end_of_stream || read_error == asio::error::operation_aborted ||
        read_error == beast::error::timeout || read_error == asio::error::connection_reset) {
      break;
    }
    if (read_error) {
      // Oversized or malformed requests get an answer, then the connection closes.
      const bool too_large =
          read_error == beast_http::error::body_limit || read_error == beast_http::error::header_limit;
      Request shell{Verb::get, "/", 11};
      shell.keep_alive(false);
      Response response = too_large ? json_error(shell, Status::payload_too_large, "413", "Request too large")
                                    : json_error(shell, Status::bad_request, "400", "Malformed request");
      co_await beast::async_write(stream, std::move(response.message()), use_tuple);
      break;
    }
    Request request = parser.release();
    request.erase(kPeerHeader);
    {
      beast::error_code peer_error;
      const auto peer = stream.socket().remote_endpoint(peer_error);
      request.set(kPeerHeader, peer_error ? std::string{"unknown"} : peer.address().to_string());
    }

    if (boost::beast::websocket::is_upgrade(request)) {
      if (const auto* upgrade = router.upgrade_for(target_path(request.target()))) {
        stream.expires_never();
        (*upgrade)(stream.release_socket(), std::move(request));
        co_return;
      }
    }

    const auto started = std::chrono::steady_clock::now();
    const std::string method{request.method_string()};
    // The query string can carry tokens: only the path is logged.
    const std::string path{target_path(request.target())};
    Response response = router.handle(std::move(request));
    const bool keep_alive = response.message().keep_alive();
    auto [write_error, written] = co_await beast::async_write(stream, std::move(response.message()), use_tuple);
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    spdlog::info("[http] method={} path={} status={} bytes={} us={}", method, path, response.status(), written, micros);
    if (write_error || !keep_alive) break;
  }
  beast::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

asio::awaitable<void> accept_loop(tcp::acceptor& acceptor, const Router& router, ServerOptions options) {
  for (;;) {
    // Each connection gets its own strand: handlers run on several threads.
    auto [error, accepted] = co_await acceptor.async_accept(asio::make_strand(acceptor.get_executor()), use_tuple);
    if (error == asio::error::operation_aborted || !acceptor.is_open()) co_return;
    if (error) {
      spdlog::warn("[http] accept failed: {}", error.message());
      continue;
    }
    tcp::socket socket{std::move(accepted)};
    const auto executor = socket.get_executor();
    asio::co_spawn(executor, run_session(std::move(socket), router, options), asio::detached);
  }
}

}  // namespace

Server::Server(asio::io_context& io, const Router& router, ServerOptions options)
    : io_(io), router_(router), options_(options), acceptor_(io) {}

tcp::endpoint Server::listen(const std::string& host, unsigned short port) {
  const tcp::endpoint endpoint{asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host), port};
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(tcp::acceptor::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(asio::socket_base::max_listen_connections);
  asio::co_spawn(io_, accept_loop(acceptor_, router_, options_), asio::detached);
  return acceptor_.local_endpoint();
}

void Server::stop() {
  boost::system::error_code ignored;
  acceptor_.close(ignored);
}

}  // namespace veridraft::http
