#pragma once

#include <boost/asio/ip/tcp.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "http/types.hpp"

namespace veridraft::http {

// Maps a request to the handler registered for the longest matching path prefix; requests no
// prefix claims go to the fallback (the web client). Handlers run on the server's I/O threads and
// must not throw: an escaping exception becomes a 500 with a generic body.
class Router {
 public:
  using Handler = std::function<Response(Request&&)>;
  // Takes over the connection for a WebSocket upgrade request (realtime).
  using UpgradeHandler = std::function<void(boost::asio::ip::tcp::socket&&, Request&&)>;

  void add(std::string prefix, Handler handler);
  void add_upgrade(std::string prefix, UpgradeHandler handler);
  void set_fallback(Handler handler);

  Response handle(Request&& request) const;
  // The upgrade handler for this path, or nullptr.
  const UpgradeHandler* upgrade_for(std::string_view path) const;

 private:
  struct Route {
    std::string prefix;
    Handler handler;
  };
  struct UpgradeRoute {
    std::string prefix;
    UpgradeHandler handler;
  };
  std::vector<Route> routes_;
  std::vector<UpgradeRoute> upgrades_;
  Handler fallback_;
};

// The path of a request target without its query string.
std::string_view target_path(std::string_view target);

// A JSON error body {code, message, details, hint} with the given status.
Response json_error(const Request& request, Status status, std::string_view code, std::string_view message);

}  // namespace veridraft::http
