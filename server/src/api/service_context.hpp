#pragma once

#include <string>
#include <vector>

#include "api/caller.hpp"
#include "api/change_listener.hpp"
#include "api/session_check.hpp"
#include "db/database.hpp"
#include "mail/mailer.hpp"

namespace veridraft::api {

// What the backend's routes share. Outlives the server; every member is thread-safe.
struct ServiceContext {
  db::Database& database;
  Keys keys;
  std::string public_url;                    // how browsers reach this server
  std::vector<std::string> allowed_origins;  // client origins besides public_url
  const mail::Mailer& mailer;
  std::vector<ChangeListener*> listeners;
  // Asked whether a signed-in caller's session is still open; none in tests of single modules.
  const SessionCheck* sessions = nullptr;

  // Tells the listeners about committed changes; their failures are contained.
  void notify(const std::vector<RowChange>& changes) const;
  // True when the URL's origin is the server's own or an allowed client origin.
  bool origin_allowed(std::string_view url) const;
};

// Identifies the caller (see identify(request, keys)) and refuses a signed-in caller whose session
// has ended (signed out, revoked or past its lifetime): ApiError 401 "session_not_found".
Caller identify(const http::Request& request, const ServiceContext& context);

// "https://a.example:8443/x?y" → "https://a.example:8443"; empty when it is not an http(s) URL.
std::string origin_of(std::string_view url);

}  // namespace veridraft::api
