#pragma once

#include <string>

#include "http/router.hpp"

namespace veridraft::app {

// GET /client-config.json → {"backendUrl", "publishableKey", "localMailbox"?}, never cached: how the
// served client finds this server (and, on a developer's machine, the page that shows its mail).
http::Router::Handler client_config_route(std::string backend_url, std::string publishable_key,
                                          std::string local_mailbox = {});

}  // namespace veridraft::app
