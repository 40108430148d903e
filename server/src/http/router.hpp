#pragma once

#include <boost/asio/ip/tcp.hpp>

#include <filesystem>
#include <functional>
#include <optional>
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

  // A route whose request body goes to a file rather than to memory, after a decision on the
  // header alone (file uploads: a refused request's body is never read). Its functions run on the
  // I/O threads and may throw: the server answers 500.
  struct StreamingRoute {
    std::string prefix;
    // Whether the route takes this request (method and path); others go to the ordinary routes.
    std::function<bool(const Request& header)> takes;
    // A refusal to send at once, or nothing to go on and read the body.
    std::function<std::optional<Response>(Request& header)> admit;
    // The request (body empty) and the file holding its body, which is removed afterwards unless
    // the handler moved it away.
    std::function<Response(Request&& header, const std::filesystem::path& body_file)> handle;
    std::size_t max_body_bytes = 0;
    // A lower bound for this request's body (a grant may allow less than the route), or nothing;
    // asked after `admit`, and enforced on the declared length and on the bytes as they arrive.
    std::function<std::size_t(const Request& header)> body_limit;
  };

  void add(std::string prefix, Handler handler);
  void add_upgrade(std::string prefix, UpgradeHandler handler);
  void add_streaming(StreamingRoute route);
  void set_fallback(Handler handler);

  Response handle(Request&& request) const;
  // The upgrade handler for this path, or nullptr.
  const UpgradeHandler* upgrade_for(std::string_view path) const;
  // The streaming route that takes this request (by its header), or nullptr.
  const StreamingRoute* streaming_for(const Request& header) const;
  // The prefix of the route that answers this path, "static" for the fallback: a label with few
  // values, for the metrics.
  std::string_view route_label(std::string_view path) const;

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
  std::vector<StreamingRoute> streaming_;
  Handler fallback_;
};

// The path of a request target without its query string.
std::string_view target_path(std::string_view target);

// A JSON error body {code, message, details, hint} with the given status.
Response json_error(const Request& request, Status status, std::string_view code, std::string_view message);

}  // namespace veridraft::http
