#pragma once

#include "api/service_context.hpp"
#include "auth/accounts.hpp"
#include "http/router.hpp"

namespace veridraft::auth {

// OAuth provider endpoints (a provider is enabled when its client id is set).
struct OAuthProvider {
  std::string name;  // "google", "kakao"
  std::string client_id;
  std::string client_secret;
  std::string authorize_url;
  std::string token_url;
  std::string userinfo_url;
};

struct AuthOptions {
  // Failed password sign-ins allowed in 15 minutes per account from one address, and per address.
  std::size_t signin_failures = 10;
  std::size_t signin_failures_per_address = 100;
  // True: sign-up answers with a session at once. False: only the confirmation link signs in.
  bool mailer_autoconfirm = false;
  SessionPolicy sessions;
};

// The handler for /auth/v1/*: signup, token (password, refresh_token, pkce), user, logout,
// recover, verify, authorize, callback, settings, health.
http::Router::Handler auth_routes(const api::ServiceContext& context, std::vector<OAuthProvider> providers,
                                  AuthOptions options);

}  // namespace veridraft::auth
