/*
 * Accepts WebSocket upgrades on the realtime path. The returned handler reads the apikey from the
 * query string, or from the "apikey" header when the query has none, and reads the framing version
 * from "vsn". It resolves the caller from that key, then hands the socket to a new Session, which
 * accepts the upgrade and runs on its own. Failures before the hand-off are answered with a plain
 * HTTP JSON error on the still-raw socket.
 */
#include "realtime/realtime_route.hpp"

#include <spdlog/spdlog.h>
#include <boost/asio/write.hpp>
#include <boost/beast/http/write.hpp>

#include "api/api_error.hpp"
#include "api/query_string.hpp"
#include "realtime/session.hpp"

namespace veridraft::realtime {

namespace {

// Writes the error response synchronously, piece by piece through the serializer, and stops at the
// first write error. The socket is then shut down in both directions, because no WebSocket
// follows.
void refuse(boost::asio::ip::tcp::socket& socket, const http::Request& request, http::Status status,
            std::string_view message) {
  auto response = http::json_error(request, status, std::to_string(static_cast<unsigned>(status)), message);
  boost::beast::error_code ignored;
  auto& generator = response.message();
  while (!generator.is_done() && !ignored) {
    auto buffers = generator.prepare(ignored);
    if (ignored) break;
    const auto written = boost::asio::write(socket, buffers, ignored);
    generator.consume(written);
  }
  socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
}

}  // namespace

// Both hub and keys are captured by reference, so they must outlive the router that holds this
// handler.
http::Router::UpgradeHandler realtime_route(Hub& hub, const api::Keys& keys) {
  return [&hub, &keys](boost::asio::ip::tcp::socket&& socket, http::Request&& request) {
    std::string apikey;
    Vsn vsn = Vsn::v2;
    try {
      const auto query = api::parse_query(request.target());
      apikey = api::query_value(query, "apikey").value_or("");
      if (apikey.empty()) {
        if (const auto header = request.find("apikey"); header != request.end()) apikey = header->value();
      }
      // A missing vsn counts as 2.0.0. Any value other than the two known ones is refused with 400
      // before the upgrade.
      const auto version = api::query_value(query, "vsn").value_or("2.0.0");
      if (version == "1.0.0") {
        vsn = Vsn::v1;
      } else if (version != "2.0.0") {
        return refuse(socket, request, http::Status::bad_request, "Unsupported serializer version");
      }
      // identify is given a bare request that carries only the apikey header, so the key is judged
      // the same way whether it came from the query or from the upgrade's headers.
      http::Request shell{http::Verb::get, "/", 11};
      shell.set("apikey", apikey);
      const auto caller = api::identify(shell, keys);
      auto session = std::make_shared<Session>(std::move(socket), vsn, apikey, hub);
      // The session starts with an empty token; the caller can change later through set_identity.
      session->set_identity(caller, {});
      session->start(std::move(request));
    } catch (const api::ApiError& error) {
      refuse(socket, request, error.status(), error.what());
    } catch (const std::exception& error) {
      spdlog::warn("[realtime] upgrade failed: {}", error.what());
    }
  };
}

}  // namespace veridraft::realtime
