#pragma once

#include "api/caller.hpp"
#include "http/router.hpp"
#include "realtime/hub.hpp"

namespace veridraft::realtime {

inline constexpr const char* kRealtimePath = "/realtime/v1/websocket";

// Accepts realtime sockets: checks the apikey and the framing version ("vsn", 1.0.0 or 2.0.0)
// from the query before the upgrade, then hands the socket to a session of the hub.
http::Router::UpgradeHandler realtime_route(Hub& hub, const api::Keys& keys);

}  // namespace veridraft::realtime
