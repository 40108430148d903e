/*
 * Builds the Content-Security-Policy value as fixed directives, with connect-src extended by the
 * configured origins. Also maps an http(s) origin to its WebSocket scheme so both forms can be
 * listed.
 */
#include "http/content_security_policy.hpp"

namespace veridraft::http {

std::string websocket_origin(const std::string& http_origin) {
  if (http_origin.starts_with("https://")) return "wss://" + http_origin.substr(8);
  if (http_origin.starts_with("http://")) return "ws://" + http_origin.substr(7);
  return http_origin;
}

std::string content_security_policy(const std::vector<std::string>& connect_origins) {
  std::string connect = "connect-src 'self'";
  for (const auto& origin : connect_origins) {
    // Origins come from settings; anything that could end the directive is left out.
    if (origin.empty() || origin.find_first_of(";, \t\r\n'\"") != std::string::npos) continue;
    connect += ' ';
    connect += origin;
  }
  return "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
         "img-src 'self' data: blob:; font-src 'self'; " +
         connect + "; worker-src 'self' blob:; object-src 'none'; base-uri 'self'; frame-ancestors 'none'";
}

}  // namespace veridraft::http
