#pragma once

#include <string>

#include "http/router.hpp"

namespace veridraft::app {

// GET /client-config.json → {"backendUrl", "publishableKey", "localMailbox"?}, never cached: how the
// served client finds this server (and, on a developer's machine, the page that shows its mail), and
// how the desktop program started without a key finds it (wrap the handler in with_cors for that).
http::Router::Handler client_config_route(std::string backend_url, std::string publishable_key,
                                          std::string local_mailbox = {});

}  // namespace veridraft::app
