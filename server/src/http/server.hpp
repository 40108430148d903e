#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "http/client_address.hpp"
#include "http/router.hpp"

namespace veridraft::http {

struct ServerOptions {
  // Bodies read into memory; streaming routes (uploads) name their own limit.
  std::size_t max_body_bytes = 64 * 1024 * 1024;
  std::size_t max_header_bytes = 64 * 1024;
  // A kept-alive connection closes when no request begins within idle_timeout. Once a request's
  // first byte arrives, all of it (header and body) must arrive within request_timeout, or
  // upload_timeout for a streamed upload: a fixed deadline, however slowly the bytes trickle.
  int idle_timeout_seconds = 120;
  int request_timeout_seconds = 60;
  int upload_timeout_seconds = 3600;
  // Open connections in total and per client address (trusted proxies are not counted per address:
  // many clients share them). Connections over either cap get a 503 or 429 and are closed.
  std::size_t max_connections = 1024;
  std::size_t max_connections_per_address = 64;
  std::shared_ptr<const TrustedProxies> proxies = std::make_shared<TrustedProxies>();
  // Where streamed request bodies are written (on the file system of the stored objects).
  std::filesystem::path spool_dir;
  // Told of every answered request: the route's label, the status and the time from its first
  // byte to the last byte of the answer (the metrics). Called on the I/O threads; may be empty.
  std::function<void(std::string_view route, unsigned status, std::chrono::microseconds elapsed)> on_answered;
};

// HTTP/1.1 server with keep-alive on Boost.Beast coroutines. Runs on the io_context it is given;
// the router must outlive it. Not copyable.
class Server {
 public:
  Server(boost::asio::io_context& io, const Router& router, ServerOptions options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and starts accepting. Throws boost::system::system_error when the address is taken
  // or invalid. Returns the bound endpoint (port 0 picks a free one).
  boost::asio::ip::tcp::endpoint listen(const std::string& host, unsigned short port);
  // Stops accepting; open connections end after their current request.
  void stop();

  struct Shared;

 private:
  boost::asio::io_context& io_;
  std::shared_ptr<Shared> shared_;
  boost::asio::ip::tcp::acceptor acceptor_;
};

}  // namespace veridraft::http
