#pragma once

#include <boost/json/object.hpp>

#include <vector>

#include "api/query_string.hpp"
#include "api/service_context.hpp"
#include "http/types.hpp"

namespace veridraft::auth {

struct OAuthProvider;

// Sign-in through an outside provider with the PKCE code flow: authorize redirects to the
// provider, callback turns the provider's code into a one-time code for the client, and the
// pkce grant exchanges that code (with the verifier) for a session. Thread-safe.
class OAuthFlow {
 public:
  OAuthFlow(const api::ServiceContext& context, std::vector<OAuthProvider> providers);
  ~OAuthFlow();
  bool enabled(std::string_view provider) const;
  http::Response authorize(const http::Request& request, const api::QueryParams& query) const;
  http::Response callback(const http::Request& request, const api::QueryParams& query) const;
  // Throws ApiError when the code is unknown or the verifier does not match.
  boost::json::object exchange(const http::Request& request) const;

 private:
  const OAuthProvider* find(std::string_view name) const;
  const api::ServiceContext& context_;
  std::vector<OAuthProvider> providers_;
};

}  // namespace veridraft::auth
