#pragma once

#include <string>
#include <vector>

namespace veridraft::http {

// The content security policy for pages of the web client. `connect_origins` are the backend
// addresses the page may call besides its own origin (for example a separate public URL and its
// ws:// or wss:// counterpart); each is added to connect-src as given.
std::string content_security_policy(const std::vector<std::string>& connect_origins);

// "http://h:p" → "ws://h:p", "https://h" → "wss://h"; anything else unchanged.
std::string websocket_origin(const std::string& http_origin);

}  // namespace veridraft::http
