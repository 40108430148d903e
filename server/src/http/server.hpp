#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "http/router.hpp"

namespace veridraft::http {

struct ServerOptions {
  std::size_t max_body_bytes = 64 * 1024 * 1024;
  // Other body limits for requests under these path prefixes (file uploads).
  std::vector<std::pair<std::string, std::size_t>> body_limits_by_prefix;
  std::size_t max_header_bytes = 64 * 1024;
  int idle_timeout_seconds = 120;
};

// HTTP/1.1 server with keep-alive on Boost.Beast coroutines. Runs on the io_context it is given;
// the router must outlive it. Not copyable.
class Server {
 public:
  Server(boost::asio::io_context& io, const Router& router, ServerOptions options);
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and starts accepting. Throws boost::system::system_error when the address is taken
  // or invalid. Returns the bound endpoint (port 0 picks a free one).
  boost::asio::ip::tcp::endpoint listen(const std::string& host, unsigned short port);
  // Stops accepting; open connections end after their current request.
  void stop();

 private:
  boost::asio::io_context& io_;
  const Router& router_;
  ServerOptions options_;
  boost::asio::ip::tcp::acceptor acceptor_;
};

}  // namespace veridraft::http
