/*
 * Answers the /auth/v1 routes: sign-up, password and refresh grants, email confirmation and
 * recovery links, user reads and updates, logout, and the OAuth steps passed on to OAuthFlow. One
 * shared AuthService holds the in-memory rate limiters, so their counts span all requests the
 * handler serves. Routes that change state open a database transaction through the context and map
 * ApiError and DbError into auth error responses. Sessions come from start_session or
 * refresh_session and reach the client either as the JSON body or, for email links, in the
 * fragment of a 303 redirect.
 */
#include "auth/auth_routes.hpp"

#include <spdlog/spdlog.h>
#include <boost/json.hpp>

#include <algorithm>
#include <cctype>
#include <memory>
#include <tuple>

#include "api/api_error.hpp"
#include "api/json_body.hpp"
#include "api/query_string.hpp"
#include "api/responses.hpp"
#include "auth/accounts.hpp"
#include "auth/oauth_flow.hpp"
#include "auth/password.hpp"
#include "auth/rate_limiter.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"
#include "veridraft/version.hpp"

namespace veridraft::auth {
namespace json = boost::json;
using api::ApiError;
using http::Status;

namespace {

// Matches the length in check_password's message text.
constexpr std::size_t kMinPasswordLength = 8;
constexpr int kRecoveryLinkSeconds = 3600;
constexpr int kConfirmationLinkSeconds = 24 * 3600;
// Window for both sign-in failure limiters.
constexpr std::chrono::seconds kFailureWindow{15 * 60};
// Mails a sign-up or reset may send to one address in an hour.
constexpr std::size_t kMailsPerAddressHour = 5;
// Social sign-ins one client address may start in a minute.
constexpr std::size_t kSocialStartsPerAddressMinute = 30;

// Trims spaces and tabs at both ends and lowercases ASCII. An address of only blanks becomes
// empty, which check_email then rejects.
std::string normalise_email(std::string email) {
  email.erase(0, email.find_first_not_of(" \t"));
  email.erase(email.find_last_not_of(" \t") + 1);
  std::transform(email.begin(), email.end(), email.begin(), [](unsigned char c) { return std::tolower(c); });
  return email;
}

void check_email(const std::string& email) {
  const auto at = email.find('@');
  // At most 254 bytes, exactly one @ that is neither first nor last, and none of the listed blank
  // or delimiter characters.
  const bool ok = email.size() <= 254 && at != std::string::npos && at > 0 && at + 1 < email.size() &&
                  email.find_first_of(" \t\r\n<>,;\"") == std::string::npos &&
                  email.find('@', at + 1) == std::string::npos;
  if (!ok) throw ApiError(Status::bad_request, "validation_failed", "Unable to validate email address: invalid format");
}

// Lengths are in bytes, so 8 to 256 bytes pass, not characters.
void check_password(const std::string& password) {
  if (password.size() < kMinPasswordLength) {
    throw ApiError(Status::unprocessable_entity, "weak_password", "Password should be at least 8 characters.");
  }
  if (password.size() > 256) throw ApiError(Status::unprocessable_entity, "weak_password", "Password is too long.");
}

// Non-string values are serialised, so a numeric expires_in of 3600 becomes expires_in=3600.
std::string fragment_of(const json::object& session, std::string_view type) {
  const auto text = [&](const char* key) {
    const auto& value = session.at(key);
    return value.is_string() ? std::string{value.as_string()} : json::serialize(value);
  };
  return "access_token=" + text("access_token") + "&expires_at=" + text("expires_at") +
         "&expires_in=" + text("expires_in") + "&refresh_token=" + text("refresh_token") +
         "&token_type=bearer&type=" + std::string{type};
}

class AuthService {
 public:
  // context is held by reference and must outlive the service; the two sign-in limiters take their
  // thresholds from options.
  AuthService(const api::ServiceContext& context, std::vector<OAuthProvider> providers, AuthOptions options)
      : context_(context),
        options_(options),
        oauth_(context, std::move(providers)),
        per_account_(options.signin_failures, kFailureWindow),
        per_address_(options.signin_failures_per_address, kFailureWindow) {}

  // Only ApiError and DbError become responses here; any other exception leaves this function.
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
    // Assumes the router sends only paths under /auth/v1, since the prefix's length is cut off
    // without a check.
    const std::string_view route = std::string_view{path}.substr(std::string_view{"/auth/v1"}.size());
    const auto query = api::parse_query(request.target());
    const auto method = request.method();

    // Health, verify, authorize and callback are answered before identify runs, so they work
    // without an API key or token.
    if (route == "/health") return ok(request, {{"version", engine_version()}, {"name", "veridraft-auth"}});
    // Browser navigations: no API key is sent with them.
    if (route == "/verify" && method == http::Verb::get) return verify(request, query);
    if (route == "/authorize" && method == http::Verb::get) {
      // Each start stores a state row until it expires: one address cannot pile them up.
      if (!authorize_limit_.take(std::string{request[http::kPeerHeader]})) {
        throw ApiError(Status::too_many_requests, "over_request_rate_limit",
                       "Too many sign-in attempts. Please try again later.");
      }
      return oauth_.authorize(request, query);
    }
    if (route == "/callback" && method == http::Verb::get) return oauth_.callback(request, query);

    // Every route below needs identify to succeed; an error it throws stops the request before
    // routing.
    const api::Caller caller = identify(request);
    if (route == "/settings") {
      json::object external{{"email", true}};
      for (const auto& name : {"google", "kakao"}) external[name] = oauth_.enabled(name);
      return ok(
          request,
          {{"external", external}, {"disable_signup", false}, {"mailer_autoconfirm", options_.mailer_autoconfirm}});
    }
    if (route == "/signup" && method == http::Verb::post) return signup(request, query);
    if (route == "/token" && method == http::Verb::post) {
      const auto grant = api::query_value(query, "grant_type").value_or("");
      if (grant == "password") return password_grant(request);
      if (grant == "refresh_token") return refresh_grant(request);
      // PKCE exchanges belong to the OAuth flow, which returns the session object.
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
      return api::identify(request, context_);
    } catch (const ApiError& error) {
      // Only a 401 changes its code, to bad_jwt; status and message stay as they were.
      throw ApiError(error.status(), error.status() == Status::unauthorized ? "bad_jwt" : error.code(), error.what());
    }
  }

  static http::Response ok(const http::Request& request, const json::object& body) {
    return api::text_response(request, Status::ok, json::serialize(body));
  }

  http::Response signup(const http::Request& request, const api::QueryParams& query) {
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
    // Without autoconfirm, no session is returned until the emailed link is opened.
    if (!options_.mailer_autoconfirm) return signup_with_confirmation(request, query, email, password, metadata);
    const std::string hash = hash_password(password);  // outside the transaction: it is slow
    auto session = context_.database.transaction([&](db::Connection& connection) {
      // Creating with confirmed true, then saving last_sign_in_at, makes the account usable at
      // once; all of it commits together or not at all.
      auto user = create_user(connection, email, hash, metadata, true);
      user.last_sign_in_at = clock::now_iso();
      save_user(connection, user);
      return start_session(connection, user, context_.keys, SessionMethod::signup);
    });
    spdlog::info("[auth] signed up user={}", session["user"].as_object()["id"].as_string().c_str());
    return ok(request, session);
  }

  // The account waits for its address to be proven. Every sign-up of the address gets its own link
  // carrying its own password, so whoever asked first decides nothing; the link opened decides.
  // The answer is the same whether or not the address already has an account.
  http::Response signup_with_confirmation(const http::Request& request, const api::QueryParams& query,
                                          const std::string& email, const std::string& password,
                                          const json::object& metadata) {
    // The redirect is checked before the mail limit, so a bad redirect uses none of the address's
    // five mails.
    const std::string redirect = checked_redirect(query);
    // The key is shared with recover: sign-ups and reset requests together count against one
    // address's hourly limit.
    if (!mail_limit_.take("mail:" + email)) {
      throw ApiError(Status::too_many_requests, "over_email_send_rate_limit",
                     "For security purposes, you can only request this after a while.");
    }
    const std::string hash = hash_password(password);
    struct Outcome {
      UserRecord user;
      std::optional<std::string> token;  // none: the address already has a confirmed account
    };
    const auto outcome = context_.database.transaction([&](db::Connection& connection) {
      auto user = find_user_by_email(connection, email);
      if (user && user->confirmed()) return Outcome{*user, std::nullopt};
      // A new unconfirmed account has no password; the hash waits in the link's payload until the
      // link is opened.
      if (!user) user = create_user(connection, email, "", metadata, false);
      const json::object pending{{"password_hash", hash}, {"metadata", metadata}};
      return Outcome{*user, issue_link_token(connection, user->id, "signup", redirect, kConfirmationLinkSeconds,
                                             json::serialize(pending))};
    });
    UserRecord shown = outcome.user;
    // The answer shows the metadata from this request, not what is stored.
    shown.metadata = metadata;
    if (outcome.token) {
      send_mail({email, "Veridraft 가입 확인 / Confirm your sign-up",
                 "가입을 마치려면 아래 링크를 여세요 (24시간 동안 유효합니다).\n"
                 "Open the link below to finish signing up (valid for 24 hours).\n\n" +
                     verify_link(*outcome.token, "signup", redirect) +
                     "\n\n가입을 요청하지 않았다면 이 메일을 무시하세요.\n"
                     "If you did not sign up, ignore this mail.\n"});
    } else {
      // Not the account itself: an answer that tells nothing about it.
      shown = UserRecord{crypto::random_uuid(), email, {}, metadata, clock::now_iso(), clock::now_iso(), {}, {}};
      send_mail({email, "Veridraft 계정 안내 / About your Veridraft account",
                 "이 주소로 가입된 계정이 이미 있습니다. 로그인하거나 비밀번호를 재설정하세요.\n"
                 "An account with this address already exists: log in, or reset your password.\n\n" +
                     context_.public_url + "\n"});
    }
    return ok(request, user_json(shown));
  }

  // Any mailer failure becomes a 500 after being logged.
  void send_mail(const mail::Mail& message) {
    try {
      context_.mailer.send(message);
    } catch (const std::exception& error) {
      spdlog::error("[auth] mail failed: {}", error.what());
      throw ApiError(Status::internal_server_error, "unexpected_failure", "Error sending confirmation email");
    }
  }

  // Token and redirect are URL-encoded; type is one of the fixed link kinds.
  std::string verify_link(const std::string& token, std::string_view type, const std::string& redirect) const {
    return context_.public_url + "/auth/v1/verify?token=" + api::url_encode(token) + "&type=" + std::string{type} +
           "&redirect_to=" + api::url_encode(redirect);
  }

  // Sign-in failures count per account from one address, so nobody can lock an account from
  // elsewhere, and per address over all accounts.
  static std::string account_key(const std::string& email, const std::string& address) {
    return "account:" + email + "|" + address;
  }

  // The limits are checked before any lookup, so a blocked caller gets no answer about the
  // password at all.
  http::Response password_grant(const http::Request& request) {
    const auto body = api::parse_json_body(request);
    const std::string email = normalise_email(api::text_member(body, "email"));
    const std::string password = api::text_member(body, "password");
    const std::string address = std::string{request[http::kPeerHeader]};
    if (per_account_.exceeded(account_key(email, address)) || per_address_.exceeded("address:" + address)) {
      throw ApiError(Status::too_many_requests, "over_request_rate_limit",
                     "Too many sign-in attempts. Please try again later.");
    }
    const auto user = context_.database.transaction(
        [&](db::Connection& connection) { return find_user_by_email(connection, email); }, false);
    // Without a user or a stored hash, verify_against_dummy still runs and the result is false, so
    // both cases reach the same refusal.
    const bool valid = user && !user->password_hash.empty() ? verify_password(password, user->password_hash)
                                                            : (verify_against_dummy(password), false);
    if (!valid) {
      per_account_.record(account_key(email, address));
      per_address_.record("address:" + address);
      // email_not_confirmed is given only when the password matches a pending sign-up, so a wrong
      // password reveals nothing about the account's state.
      if (user && !user->confirmed() && pending_password_matches(*user, password)) throw email_not_confirmed();
      // The same answer for an unknown address and a wrong password.
      throw ApiError(Status::bad_request, "invalid_credentials", "Invalid login credentials");
    }
    // A correct stored password on an unconfirmed account is still refused.
    if (!user->confirmed()) throw email_not_confirmed();
    // Success clears only the per-account count; failures from this address against other accounts
    // still count.
    per_account_.clear(account_key(email, address));
    auto session = context_.database.transaction([&](db::Connection& connection) {
      auto signed_in = *user;
      signed_in.last_sign_in_at = clock::now_iso();
      save_user(connection, signed_in);
      return start_session(connection, signed_in, context_.keys, SessionMethod::password);
    });
    return ok(request, session);
  }

  static ApiError email_not_confirmed() {
    return ApiError(Status::bad_request, "email_not_confirmed", "Email not confirmed");
  }

  // The password of the account's latest sign-up waiting for confirmation.
  bool pending_password_matches(const UserRecord& user, const std::string& password) {
    const auto payload = context_.database.transaction(
        [&](db::Connection& connection) { return latest_link_payload(connection, user.id, "signup"); }, false);
    if (!payload) return false;
    boost::system::error_code error;
    const auto pending = json::parse(*payload, error);
    const auto hash = error ? std::string{} : api::text_member(pending, "password_hash");
    return !hash.empty() && verify_password(password, hash);
  }

  // A missing or empty token is refused before the database is touched.
  http::Response refresh_grant(const http::Request& request) {
    const auto body = api::parse_json_body(request);
    const std::string token = api::text_member(body, "refresh_token");
    if (token.empty()) throw ApiError(Status::bad_request, "validation_failed", "refresh_token required");
    // A reuse must revoke the family even though the request fails: the revocation commits in
    // its own transaction before the refusal is thrown.
    std::optional<ApiError> refusal;
    std::optional<json::object> session;
    // The ApiError is caught inside the transaction so it commits, keeping any revocation, and is
    // rethrown afterwards.
    context_.database.transaction([&](db::Connection& connection) {
      try {
        session = refresh_session(connection, token, context_.keys, options_.sessions);
      } catch (const ApiError& error) {
        refusal = error;
      }
    });
    if (refusal) throw *refusal;
    return ok(request, *session);
  }

  // Checks run in order: a token at all (401), a live session (403), then an existing user (403).
  UserRecord signed_in_user(db::Connection& connection, const api::Caller& caller) {
    if (!caller.signed_in()) {
      throw ApiError(Status::unauthorized, "no_authorization", "This endpoint requires a valid Bearer token");
    }
    if (!session_active(connection, caller.session_id, options_.sessions)) {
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

  // A new password needs the current one, or a session that a recovery link began within the
  // link's lifetime; it ends every other session of the account.
  http::Response update_user(const http::Request& request, const api::Caller& caller) {
    // Checks the input and the password change before the write transaction opens, so a refused
    // change writes nothing.
    const auto body = api::parse_json_body(request);
    if (!body.is_object()) throw ApiError(Status::bad_request, "validation_failed", "Expected a JSON object");
    const auto& fields = body.as_object();
    std::string hash;
    if (const auto* password = fields.if_contains("password")) {
      if (!password->is_string()) throw ApiError(Status::bad_request, "validation_failed", "password must be text");
      check_password(std::string{password->as_string()});
      check_password_change(request, caller, fields);
      hash = hash_password(password->as_string());
    }
    if (const auto* email = fields.if_contains("email"); email && email->is_string()) {
      // Any string email is refused; a non-string email is ignored.
      throw ApiError(Status::unprocessable_entity, "email_change_not_allowed", "Email address cannot be changed");
    }
    const auto* data = fields.if_contains("data");
    if (data && !data->is_object()) throw ApiError(Status::bad_request, "validation_failed", "data must be an object");
    const auto user = context_.database.transaction([&](db::Connection& connection) {
      auto user = signed_in_user(connection, caller);
      if (!hash.empty()) {
        user.password_hash = hash;
        // Every other session of the user ends; the caller's own session stays open.
        revoke_user_sessions(connection, user.id, caller.session_id);
        // A recovery session sets one password, not more.
        set_session_method(connection, caller.session_id, SessionMethod::password);
      }
      if (data) {
        // A shallow merge: each top-level key of data replaces the stored one, and keys not sent
        // stay.
        for (const auto& [key, value] : data->as_object()) user.metadata[key] = value;
      }
      user.updated_at = clock::now_iso();
      save_user(connection, user);
      return user;
    });
    if (!hash.empty()) {
      // The session cache is told only after the transaction committed.
      forget_sessions(user.id);
      spdlog::info("[auth] password changed user={}; other sessions ended", user.id);
    }
    return ok(request, user_json(user));
  }

  // Reads the user and session method in their own transaction, before update_user's write
  // transaction.
  void check_password_change(const http::Request& request, const api::Caller& caller, const json::object& fields) {
    const auto [user, method, started_at] = context_.database.transaction(
        [&](db::Connection& connection) {
          auto user = signed_in_user(connection, caller);
          std::string started;
          const auto method = session_method(connection, caller.session_id, &started);
          return std::make_tuple(user, method, started);
        },
        false);
    const auto* current = fields.if_contains("current_password");
    if (!current || !current->is_string() || current->as_string().empty()) {
      // Without a current password, only a recovery session started within kRecoveryLinkSeconds
      // may set one: started 50 minutes ago passes, 70 minutes ago does not.
      const bool recovering =
          method == SessionMethod::recovery &&
          started_at > clock::iso(std::chrono::system_clock::now() - std::chrono::seconds(kRecoveryLinkSeconds));
      if (recovering) return;
      throw ApiError(Status::unprocessable_entity, "reauthentication_needed",
                     "Enter your current password to set a new one (or use a password reset link).");
    }
    const std::string address = std::string{request[http::kPeerHeader]};
    // Only the per-account limit applies here; wrong current passwords count toward the same limit
    // as failed sign-ins.
    if (per_account_.exceeded(account_key(user.email, address))) {
      throw ApiError(Status::too_many_requests, "over_request_rate_limit",
                     "Too many sign-in attempts. Please try again later.");
    }
    // An account without a password can never pass this check.
    if (user.password_hash.empty() || !verify_password(current->as_string(), user.password_hash)) {
      per_account_.record(account_key(user.email, address));
      throw ApiError(Status::bad_request, "invalid_credentials", "The current password is not correct");
    }
  }

  // Does nothing when the context has no session cache.
  void forget_sessions(const std::string& user_id) const {
    if (context_.sessions) context_.sessions->forget_user(user_id);
  }

  http::Response logout(const http::Request& request, const api::Caller& caller, const api::QueryParams& query) {
    if (!caller.signed_in()) {
      throw ApiError(Status::unauthorized, "no_authorization", "This endpoint requires a valid Bearer token");
    }
    // Only local and others are special; a missing or unknown scope revokes every session of the
    // user.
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
    // The cache is cleared for the whole user whatever the scope.
    forget_sessions(caller.user_id);
    return api::empty_response(request, Status::no_content);
  }

  // No redirect_to, or an empty one, means the public URL; otherwise it must pass the context's
  // origin check.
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
    if (!mail_limit_.take("mail:" + email)) {
      throw ApiError(Status::too_many_requests, "over_email_send_rate_limit",
                     "For security purposes, you can only request this after a while.");
    }
    // A recovery token is issued only for a known address.
    const auto token = context_.database.transaction([&](db::Connection& connection) -> std::optional<std::string> {
      const auto user = find_user_by_email(connection, email);
      if (!user) return std::nullopt;
      return issue_link_token(connection, user->id, "recovery", redirect, kRecoveryLinkSeconds);
    });
    // Unknown addresses get the same answer, so the endpoint does not reveal accounts.
    if (token) {
      const std::string link = verify_link(*token, "recovery", redirect);
      context_.mailer.send({email, "Veridraft 비밀번호 재설정 / Reset your password",
                            "비밀번호를 재설정하려면 아래 링크를 여세요 (1시간 동안 유효합니다).\n"
                            "Open the link below to reset your password (valid for one hour).\n\n" +
                                link + "\n"});
    }
    // The same empty object whether or not a mail was sent.
    return ok(request, {});
  }

  // A confirmation or recovery link: both prove the address, and both sign in (the session goes to
  // the client in the redirect's fragment).
  http::Response verify(const http::Request& request, const api::QueryParams& query) {
    const std::string redirect = checked_redirect(query);
    const std::string type = api::query_value(query, "type").value_or("");
    const std::string token = api::query_value(query, "token").value_or("");
    const auto session = context_.database.transaction([&](db::Connection& connection) -> std::optional<json::object> {
      // An unknown type or an empty token fails like an expired link.
      if ((type != "recovery" && type != "signup") || token.empty()) return std::nullopt;
      const auto spent = spend_link_token(connection, token, type);
      if (!spent || spent->user_id.empty()) return std::nullopt;
      auto user = find_user(connection, spent->user_id);
      if (!user) return std::nullopt;
      if (type == "signup") {
        boost::system::error_code error;
        const auto pending = json::parse(spent->payload, error);
        if (error || !pending.is_object()) return std::nullopt;
        // The pending sign-up's password and metadata replace what the account held, so the link
        // that is opened decides them.
        user->password_hash = api::text_member(pending, "password_hash");
        if (const auto* data = pending.as_object().if_contains("metadata"); data && data->is_object()) {
          user->metadata = data->as_object();
        }
      }
      // confirm_email also marks every other unused signup link of the account as used.
      confirm_email(connection, *user);
      user->last_sign_in_at = user->updated_at = clock::now_iso();
      save_user(connection, *user);
      return start_session(connection, *user, context_.keys,
                           type == "signup" ? SessionMethod::signup : SessionMethod::recovery);
    });
    const std::string fragment = session ? fragment_of(*session, type)
                                         : "error=access_denied&error_code=otp_expired&error_description=" +
                                               api::url_encode("Email link is invalid or has expired");
    // Any fragment already on the redirect is dropped before the session or error fragment is
    // added.
    const std::string base = redirect.substr(0, redirect.find('#'));
    // 303 sends the browser on with a GET to the redirect.
    return api::empty_response(request, Status::see_other, {{"Location", base + "#" + fragment}});
  }

  const api::ServiceContext& context_;
  const AuthOptions options_;
  OAuthFlow oauth_;
  RateLimiter per_account_;
  RateLimiter per_address_;
  // Five mails per address per hour, shared by sign-up and recovery.
  RateLimiter mail_limit_{kMailsPerAddressHour, std::chrono::seconds(3600)};
  // Thirty OAuth starts per client address per minute.
  RateLimiter authorize_limit_{kSocialStartsPerAddressMinute, std::chrono::seconds(60)};
};

}  // namespace

http::Router::Handler auth_routes(const api::ServiceContext& context, std::vector<OAuthProvider> providers,
                                  AuthOptions options) {
  // Shared so that every copy of the handler uses one service and the same rate limiter counts.
  auto service = std::make_shared<AuthService>(context, std::move(providers), options);
  return [service](http::Request&& request) { return service->handle(std::move(request)); };
}

}  // namespace veridraft::auth
