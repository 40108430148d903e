#pragma once

#include "api/service_context.hpp"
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

// The handler for /auth/v1/*: signup, token (password, refresh_token, pkce), user, logout,
// recover, verify, authorize, callback, settings, health.
// signin_failures: failed password sign-ins allowed per account in 15 minutes.
http::Router::Handler auth_routes(const api::ServiceContext& context, std::vector<OAuthProvider> providers,
                                  std::size_t signin_failures);

}  // namespace veridraft::auth
