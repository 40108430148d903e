#include "auth/auth_routes.hpp"

#include <spdlog/spdlog.h>
#include <boost/json.hpp>

#include <algorithm>
#include <cctype>
#include <memory>

#include "api/api_error.hpp"
#include "api/json_body.hpp"
#include "api/query_string.hpp"
#include "api/responses.hpp"
#include "auth/accounts.hpp"
#include "auth/oauth_flow.hpp"
#include "auth/password.hpp"
#include "auth/rate_limiter.hpp"
#include "clock/iso_time.hpp"
#include "veridraft/version.hpp"

namespace veridraft::auth {
namespace json = boost::json;
using api::ApiError;
using http::Status;

namespace {

constexpr std::size_t kMinPasswordLength = 8;
constexpr int kRecoveryLinkSeconds = 3600;
// Failed sign-ins allowed per client address in the window (per account: a setting).
constexpr std::size_t kFailuresPerAddress = 100;
constexpr std::chrono::seconds kFailureWindow{15 * 60};

std::string normalise_email(std::string email) {
  email.erase(0, email.find_first_not_of(" \t"));
  email.erase(email.find_last_not_of(" \t") + 1);
  std::transform(email.begin(), email.end(), email.begin(), [](unsigned char c) { return std::tolower(c); });
  return email;
}

void check_email(const std::string& email) {
  const auto at = email.find('@');
  const bool ok = email.size() <= 254 && at != std::string::npos && at > 0 && at + 1 < email.size() &&
                  email.find_first_of(" \t\r\n<>,;\"") == std::string::npos &&
                  email.find('@', at + 1) == std::string::npos;
  if (!ok) throw ApiError(Status::bad_request, "validation_failed", "Unable to validate email address: invalid format");
}

void check_password(const std::string& password) {
  if (password.size() < kMinPasswordLength) {
    throw ApiError(Status::unprocessable_entity, "weak_password", "Password should be at least 8 characters.");
  }
  if (password.size() > 256) throw ApiError(Status::unprocessable_entity, "weak_password", "Password is too long.");
}

class AuthService {
 public:
  AuthService(const api::ServiceContext& context, std::vector<OAuthProvider> providers, std::size_t signin_failures)
      : context_(context),
        oauth_(context, std::move(providers)),
        per_account_(signin_failures, kFailureWindow),
        per_address_(kFailuresPerAddress, kFailureWindow) {}

  http::Response handle(http::Request&& request) {
    try {
      return dispatch(request);
    } catch (const ApiError& error) {
      return api::auth_error_response(request, error);
    } catch (const db::DbError& error) {
      spdlog::error("[auth] database: {}", error.what());
      return api::auth_error_response(request,
                                      ApiError(Status::internal_server_error, "unexpected_failure", "Database error"));
    }
  }

 private:
  http::Response dispatch(const http::Request& request) {
    const std::string path{http::target_path(request.target())};
    const std::string_view route = std::string_view{path}.substr(std::string_view{"/auth/v1"}.size());
    const auto query = api::parse_query(request.target());
    const auto method = request.method();

    if (route == "/health") return ok(request, {{"version", engine_version()}, {"name", "veridraft-auth"}});
    // Browser navigations: no API key is sent with them.
    if (route == "/verify" && method == http::Verb::get) return verify(request, query);
    if (route == "/authorize" && method == http::Verb::get) return oauth_.authorize(request, query);
    if (route == "/callback" && method == http::Verb::get) return oauth_.callback(request, query);

    const api::Caller caller = identify(request);
    if (route == "/settings") {
      json::object external{{"email", true}};
      for (const auto& name : {"google", "kakao"}) external[name] = oauth_.enabled(name);
      return ok(request, {{"external", external}, {"disable_signup", false}, {"mailer_autoconfirm", true}});
    }
    if (route == "/signup" && method == http::Verb::post) return signup(request);
    if (route == "/token" && method == http::Verb::post) {
      const auto grant = api::query_value(query, "grant_type").value_or("");
      if (grant == "password") return password_grant(request);
      if (grant == "refresh_token") return refresh_grant(request);
      if (grant == "pkce") return ok(request, oauth_.exchange(request));
      throw ApiError(Status::bad_request, "validation_failed", "unsupported_grant_type");
    }
    if (route == "/user" && method == http::Verb::get) return get_user(request, caller);
    if (route == "/user" && method == http::Verb::put) return update_user(request, caller);
    if (route == "/logout" && method == http::Verb::post) return logout(request, caller, query);
    if (route == "/recover" && method == http::Verb::post) return recover(request, query);
    throw ApiError(Status::not_found, "not_found", "Not found");
  }

  api::Caller identify(const http::Request& request) {
    try {
      return api::identify(request, context_.keys);
    } catch (const ApiError& error) {
      throw ApiError(error.status(), error.status() == Status::unauthorized ? "bad_jwt" : error.code(), error.what());
    }
  }

  static http::Response ok(const http::Request& request, const json::object& body) {
    return api::text_response(request, Status::ok, json::serialize(body));
  }

  http::Response signup(const http::Request& request) {
    const auto body = api::parse_json_body(request);
    const std::string email = normalise_email(api::text_member(body, "email"));
    const std::string password = api::text_member(body, "password");
    check_email(email);
    check_password(password);
    json::object metadata;
    if (const auto* data = body.is_object() ? body.as_object().if_contains("data") : nullptr;
        data && data->is_object()) {
      metadata = data->as_object();
    }
    const std::string hash = hash_password(password);  // outside the transaction: it is slow
    auto session = context_.database.transaction([&](db::Connection& connection) {
      auto user = create_user(connection, email, hash, metadata);
      user.last_sign_in_at = clock::now_iso();
      save_user(connection, user);
      return start_session(connection, user, context_.keys);
    });
    spdlog::info("[auth] signed up user={}", session["user"].as_object()["id"].as_string().c_str());
    return ok(request, session);
  }

  http::Response password_grant(const http::Request& request) {
    const auto body = api::parse_json_body(request);
    const std::string email = normalise_email(api::text_member(body, "email"));
    const std::string password = api::text_member(body, "password");
    const std::string address = std::string{request[http::kPeerHeader]};
    if (per_account_.exceeded("account:" + email) || per_address_.exceeded("address:" + address)) {
      throw ApiError(Status::too_many_requests, "over_request_rate_limit",
                     "Too many sign-in attempts. Please try again later.");
    }
    const auto user = context_.database.transaction(
        [&](db::Connection& connection) { return find_user_by_email(connection, email); }, false);
    const bool valid = user && !user->password_hash.empty() ? verify_password(password, user->password_hash)
                                                            : (verify_against_dummy(password), false);
    if (!valid) {
      per_account_.record("account:" + email);
      per_address_.record("address:" + address);
      // The same answer for an unknown address and a wrong password.
      throw ApiError(Status::bad_request, "invalid_credentials", "Invalid login credentials");
    }
    per_account_.clear("account:" + email);
    auto session = context_.database.transaction([&](db::Connection& connection) {
      auto signed_in = *user;
      signed_in.last_sign_in_at = clock::now_iso();
      save_user(connection, signed_in);
      return start_session(connection, signed_in, context_.keys);
    });
    return ok(request, session);
  }

  http::Response refresh_grant(const http::Request& request) {
    const auto body = api::parse_json_body(request);
    const std::string token = api::text_member(body, "refresh_token");
    if (token.empty()) throw ApiError(Status::bad_request, "validation_failed", "refresh_token required");
    // A reuse must revoke the family even though the request fails: the revocation commits in
    // its own transaction before the refusal is thrown.
    std::optional<ApiError> refusal;
    std::optional<json::object> session;
    context_.database.transaction([&](db::Connection& connection) {
      try {
        session = refresh_session(connection, token, context_.keys);
      } catch (const ApiError& error) {
        refusal = error;
      }
    });
    if (refusal) throw *refusal;
    return ok(request, *session);
  }

  UserRecord signed_in_user(db::Connection& connection, const api::Caller& caller) {
    if (!caller.signed_in()) {
      throw ApiError(Status::unauthorized, "no_authorization", "This endpoint requires a valid Bearer token");
    }
    if (!session_active(connection, caller.session_id)) {
      throw ApiError(Status::forbidden, "session_not_found", "Session from session_id claim in JWT does not exist");
    }
    auto user = find_user(connection, caller.user_id);
    if (!user) throw ApiError(Status::forbidden, "user_not_found", "User from sub claim in JWT does not exist");
    return *user;
  }

  http::Response get_user(const http::Request& request, const api::Caller& caller) {
    const auto user = context_.database.transaction(
        [&](db::Connection& connection) { return signed_in_user(connection, caller); }, false);
    return ok(request, user_json(user));
  }

  http::Response update_user(const http::Request& request, const api::Caller& caller) {
    const auto body = api::parse_json_body(request);
    if (!body.is_object()) throw ApiError(Status::bad_request, "validation_failed", "Expected a JSON object");
    const auto& fields = body.as_object();
    std::string hash;
    if (const auto* password = fields.if_contains("password")) {
      if (!password->is_string()) throw ApiError(Status::bad_request, "validation_failed", "password must be text");
      check_password(std::string{password->as_string()});
      hash = hash_password(password->as_string());
    }
    if (const auto* email = fields.if_contains("email"); email && email->is_string()) {
      throw ApiError(Status::unprocessable_entity, "email_change_not_allowed", "Email address cannot be changed");
    }
    const auto* data = fields.if_contains("data");
    if (data && !data->is_object()) throw ApiError(Status::bad_request, "validation_failed", "data must be an object");
    const auto user = context_.database.transaction([&](db::Connection& connection) {
      auto user = signed_in_user(connection, caller);
      if (!hash.empty()) user.password_hash = hash;
      if (data) {
        for (const auto& [key, value] : data->as_object()) user.metadata[key] = value;
      }
      user.updated_at = clock::now_iso();
      save_user(connection, user);
      return user;
    });
    return ok(request, user_json(user));
  }

  http::Response logout(const http::Request& request, const api::Caller& caller, const api::QueryParams& query) {
    if (!caller.signed_in()) {
      throw ApiError(Status::unauthorized, "no_authorization", "This endpoint requires a valid Bearer token");
    }
    const std::string scope = api::query_value(query, "scope").value_or("global");
    context_.database.transaction([&](db::Connection& connection) {
      if (scope == "local") {
        revoke_session(connection, caller.session_id);
      } else if (scope == "others") {
        revoke_user_sessions(connection, caller.user_id, caller.session_id);
      } else {
        revoke_user_sessions(connection, caller.user_id);
      }
    });
    return api::empty_response(request, Status::no_content);
  }

  std::string checked_redirect(const api::QueryParams& query) {
    const auto redirect = api::query_value(query, "redirect_to");
    if (!redirect || redirect->empty()) return context_.public_url;
    if (!context_.origin_allowed(*redirect)) {
      throw ApiError(Status::bad_request, "validation_failed", "redirect_to is not an allowed address");
    }
    return *redirect;
  }

  http::Response recover(const http::Request& request, const api::QueryParams& query) {
    const auto body = api::parse_json_body(request);
    const std::string email = normalise_email(api::text_member(body, "email"));
    check_email(email);
    const std::string redirect = checked_redirect(query);
    if (!recover_limit_.take("recover:" + email)) {
      throw ApiError(Status::too_many_requests, "over_email_send_rate_limit",
                     "For security purposes, you can only request this after a while.");
    }
    const auto token = context_.database.transaction([&](db::Connection& connection) -> std::optional<std::string> {
      const auto user = find_user_by_email(connection, email);
      if (!user) return std::nullopt;
      return issue_link_token(connection, user->id, "recovery", redirect, kRecoveryLinkSeconds);
    });
    // Unknown addresses get the same answer, so the endpoint does not reveal accounts.
    if (token) {
      const std::string link = context_.public_url + "/auth/v1/verify?token=" + api::url_encode(*token) +
                               "&type=recovery&redirect_to=" + api::url_encode(redirect);
      context_.mailer.send({email, "Veridraft 비밀번호 재설정 / Reset your password",
                            "비밀번호를 재설정하려면 아래 링크를 여세요 (1시간 동안 유효합니다).\n"
                            "Open the link below to reset your password (valid for one hour).\n\n" +
                                link + "\n"});
    }
    return ok(request, {});
  }

  http::Response verify(const http::Request& request, const api::QueryParams& query) {
    const std::string redirect = checked_redirect(query);
    const std::string type = api::query_value(query, "type").value_or("");
    const std::string token = api::query_value(query, "token").value_or("");
    const auto session = context_.database.transaction([&](db::Connection& connection) -> std::optional<json::object> {
      if (type != "recovery" || token.empty()) return std::nullopt;
      const auto spent = spend_link_token(connection, token, "recovery");
      if (!spent || spent->user_id.empty()) return std::nullopt;
      auto user = find_user(connection, spent->user_id);
      if (!user) return std::nullopt;
      user->last_sign_in_at = clock::now_iso();
      save_user(connection, *user);
      return start_session(connection, *user, context_.keys);
    });
    std::string fragment;
    if (session) {
      const auto text = [&](const char* key) {
        const auto& value = session->at(key);
        return value.is_string() ? std::string{value.as_string()} : json::serialize(value);
      };
      fragment = "access_token=" + text("access_token") + "&expires_at=" + text("expires_at") +
                 "&expires_in=" + text("expires_in") + "&refresh_token=" + text("refresh_token") +
                 "&token_type=bearer&type=recovery";
    } else {
      fragment = "error=access_denied&error_code=otp_expired&error_description=" +
                 api::url_encode("Email link is invalid or has expired");
    }
    const std::string base = redirect.substr(0, redirect.find('#'));
    return api::empty_response(request, Status::see_other, {{"Location", base + "#" + fragment}});
  }

  const api::ServiceContext& context_;
  OAuthFlow oauth_;
  RateLimiter per_account_;
  RateLimiter per_address_;
  RateLimiter recover_limit_{5, std::chrono::seconds(3600)};
};

}  // namespace

http::Router::Handler auth_routes(const api::ServiceContext& context, std::vector<OAuthProvider> providers,
                                  std::size_t signin_failures) {
  auto service = std::make_shared<AuthService>(context, std::move(providers), signin_failures);
  return [service](http::Request&& request) { return service->handle(std::move(request)); };
}

}  // namespace veridraft::auth
