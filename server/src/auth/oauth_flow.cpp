/*
 * Runs provider sign-in as a three-step PKCE flow: authorize, then callback, then exchange.
 * authorize stores the provider, challenge and method in a short-lived oauth_state link token
 * along with redirect_to, and sends the browser to the provider with that token as state. callback
 * spends the state, trades the provider code for a profile and requires a provider-verified
 * e-mail. It then finds or creates the user and issues a pkce link token that carries the same
 * flow payload. exchange spends that code, checks the verifier against the stored challenge and
 * starts a session.
 */
#include "auth/oauth_flow.hpp"

#include <spdlog/spdlog.h>
#include <boost/json.hpp>

#include "api/api_error.hpp"
#include "api/json_body.hpp"
#include "api/responses.hpp"
#include "auth/accounts.hpp"
#include "auth/auth_routes.hpp"
#include "auth/outgoing_http.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"

namespace veridraft::auth {
namespace json = boost::json;
using api::ApiError;
using http::Status;

namespace {

// The state token lives 10 minutes, from authorize until the provider calls back. The pkce code
// below lives 5 minutes, from callback until exchange.
constexpr int kStateSeconds = 600;
constexpr int kCodeSeconds = 300;

// Follows the keys one level at a time. Any non-object step, missing key or non-string end gives
// "", which callers treat as absent. For example, path kakao_account, email on
// {"kakao_account":{"email":"a@b"}} gives "a@b".
std::string json_text(const json::value& value, std::initializer_list<const char*> path) {
  const json::value* at = &value;
  for (const char* key : path) {
    if (!at->is_object()) return {};
    at = at->as_object().if_contains(key);
    if (!at) return {};
  }
  return at->is_string() ? std::string{at->as_string()} : std::string{};
}

bool json_true(const json::value& value, std::initializer_list<const char*> path) {
  const json::value* at = &value;
  for (const char* key : path) {
    if (!at->is_object()) return false;
    at = at->as_object().if_contains(key);
    if (!at) return false;
  }
  // Both a JSON true and the string "true" count, since providers send either form.
  return (at->is_bool() && at->as_bool()) || (at->is_string() && at->as_string() == "true");
}

// Whether the provider vouches for the address: OpenID Connect's email_verified (Google), Kakao's
// is_email_verified on a still valid address.
bool provider_verified(const json::value& profile) {
  // A top-level email_verified settles it, which covers OpenID Connect profiles.
  if (json_true(profile, {"email_verified"})) return true;
  const auto* account = profile.is_object() ? profile.as_object().if_contains("kakao_account") : nullptr;
  if (!account || !account->is_object()) return false;
  const auto* valid = account->as_object().if_contains("is_email_valid");
  // is_email_verified must be true and is_email_valid must not be an explicit false. A missing
  // is_email_valid does not block.
  return json_true(*account, {"is_email_verified"}) && !(valid && valid->is_bool() && !valid->as_bool());
}

http::Response redirect(const http::Request& request, const std::string& location) {
  return api::empty_response(request, Status::found, {{"Location", location}});
}

}  // namespace

OAuthFlow::OAuthFlow(const api::ServiceContext& context, std::vector<OAuthProvider> providers)
    : context_(context), providers_(std::move(providers)) {}
OAuthFlow::~OAuthFlow() = default;

// An entry with an empty client_id never matches, so it stays disabled. If names repeat, the first
// enabled entry wins.
const OAuthProvider* OAuthFlow::find(std::string_view name) const {
  for (const auto& provider : providers_) {
    if (provider.name == name && !provider.client_id.empty()) return &provider;
  }
  return nullptr;
}

bool OAuthFlow::enabled(std::string_view provider) const { return find(provider) != nullptr; }

http::Response OAuthFlow::authorize(const http::Request& request, const api::QueryParams& query) const {
  const std::string name = api::query_value(query, "provider").value_or("");
  const OAuthProvider* provider = find(name);
  if (!provider) {
    throw ApiError(Status::bad_request, "validation_failed", "Unsupported provider: provider is not enabled");
  }
  // When the caller gives no redirect_to, the default is public_url, which still goes through the
  // origin check.
  std::string redirect_to = api::query_value(query, "redirect_to").value_or(context_.public_url);
  if (!context_.origin_allowed(redirect_to)) {
    throw ApiError(Status::bad_request, "validation_failed", "redirect_to is not an allowed address");
  }
  const std::string challenge = api::query_value(query, "code_challenge").value_or("");
  const std::string method = api::query_value(query, "code_challenge_method").value_or("");
  // Both "s256" and "S256" are accepted and stored verbatim. exchange treats every method except
  // "plain" as SHA-256.
  if (challenge.empty() || (method != "s256" && method != "S256" && method != "plain")) {
    throw ApiError(Status::bad_request, "validation_failed", "PKCE code_challenge and code_challenge_method required");
  }
  const json::object flow{{"provider", name}, {"challenge", challenge}, {"method", method}};
  // The state token has an empty user id. It holds the return address and the flow JSON until
  // callback spends it.
  const std::string state = context_.database.transaction([&](db::Connection& connection) {
    return issue_link_token(connection, "", "oauth_state", redirect_to, kStateSeconds, json::serialize(flow));
  });
  const std::string scope = name == "kakao" ? "account_email profile_nickname" : "openid email profile";
  // The parameters are joined with "?" or "&" depending on whether authorize_url already has a
  // query. redirect_uri must match the one sent to token_url in callback.
  const std::string location =
      provider->authorize_url + (provider->authorize_url.find('?') == std::string::npos ? "?" : "&") +
      "client_id=" + api::url_encode(provider->client_id) +
      "&redirect_uri=" + api::url_encode(context_.public_url + "/auth/v1/callback") +
      "&response_type=code&scope=" + api::url_encode(scope) + "&state=" + api::url_encode(state);
  return redirect(request, location);
}

http::Response OAuthFlow::callback(const http::Request& request, const api::QueryParams& query) const {
  const std::string state = api::query_value(query, "state").value_or("");
  const std::string code = api::query_value(query, "code").value_or("");
  const auto flow_token = context_.database.transaction(
      [&](db::Connection& connection) { return spend_link_token(connection, state, "oauth_state"); });
  // This fails with an error instead of a redirect, because without the token there is no stored
  // redirect_to to send the browser back to.
  if (!flow_token) throw ApiError(Status::bad_request, "bad_oauth_state", "OAuth state is invalid or has expired");
  const auto flow = json::parse(flow_token->payload);
  const OAuthProvider* provider = find(json_text(flow, {"provider"}));
  const std::string back = flow_token->redirect_to.substr(0, flow_token->redirect_to.find('#'));
  const char* joiner = back.find('?') == std::string::npos ? "?" : "&";
  // The provider may have been disabled since authorize. An empty code is treated as a cancelled
  // sign-in.
  if (!provider || code.empty()) {
    return redirect(request, back + joiner + "error=access_denied&error_description=" +
                                 api::url_encode("Sign-in with the provider was cancelled"));
  }

  std::string email, name;
  bool verified = false;
  try {
    const auto token = post_form(provider->token_url, {{"grant_type", "authorization_code"},
                                                       {"code", code},
                                                       {"redirect_uri", context_.public_url + "/auth/v1/callback"},
                                                       {"client_id", provider->client_id},
                                                       {"client_secret", provider->client_secret}});
    // A non-200 answer or a missing access_token throws. So does an unparsable body, since
    // json::parse throws. The catch below turns all of these into a server_error redirect.
    const std::string access = token.status == 200 ? json_text(json::parse(token.body), {"access_token"}) : "";
    if (access.empty()) throw std::runtime_error("token endpoint answered " + std::to_string(token.status));
    const auto info = get_with_bearer(provider->userinfo_url, access);
    if (info.status != 200) throw std::runtime_error("userinfo endpoint answered " + std::to_string(info.status));
    const auto profile = json::parse(info.body);
    email = json_text(profile, {"email"});
    // If the top-level fields are empty, it falls back to the Kakao locations of the address and
    // the nickname.
    if (email.empty()) email = json_text(profile, {"kakao_account", "email"});
    name = json_text(profile, {"name"});
    if (name.empty()) name = json_text(profile, {"properties", "nickname"});
    verified = provider_verified(profile);
  } catch (const std::exception& error) {
    spdlog::warn("[auth] oauth provider={} failed: {}", provider->name, error.what());
    return redirect(request, back + joiner + "error=server_error&error_description=" +
                                 api::url_encode("The sign-in provider could not be reached"));
  }
  if (email.empty()) {
    return redirect(request, back + joiner + "error=access_denied&error_description=" +
                                 api::url_encode("The provider did not share an e-mail address"));
  }
  // The address names the account: only an address the provider has verified may reach one.
  if (!verified) {
    return redirect(request, back + joiner + "error=access_denied&error_description=" +
                                 api::url_encode("The sign-in provider has not verified this e-mail address. Sign in "
                                                 "with your e-mail and password, or verify the address with the "
                                                 "provider first."));
  }
  // The address is lowercased byte by byte before lookup, so a provider's casing cannot lead to a
  // second account.
  for (auto& c : email) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Lookup, creation, confirmation and code issue share one transaction.
  const std::string auth_code = context_.database.transaction([&](db::Connection& connection) {
    auto user = find_user_by_email(connection, email);
    if (!user) user = create_user(connection, email, "", json::object{{"name", name}, {"full_name", name}}, true);
    // The provider proves the address: a sign-up of it still waiting for confirmation no longer counts.
    confirm_email(connection, *user);
    // The pkce token copies the state payload, so exchange reads the challenge and method saved at
    // authorize time.
    return issue_link_token(connection, user->id, "pkce", "", kCodeSeconds, flow_token->payload);
  });
  return redirect(request, back + joiner + "code=" + api::url_encode(auth_code));
}

json::object OAuthFlow::exchange(const http::Request& request) const {
  const auto body = api::parse_json_body(request);
  const std::string code = api::text_member(body, "auth_code");
  const std::string verifier = api::text_member(body, "code_verifier");
  return context_.database.transaction([&](db::Connection& connection) {
    const auto spent = spend_link_token(connection, code, "pkce");
    // Codes issued by callback always carry a user id, so a spent token with none is refused like
    // an unknown code.
    if (!spent || spent->user_id.empty()) {
      throw ApiError(Status::not_found, "flow_state_not_found", "invalid flow state, no valid flow state found");
    }
    const auto flow = json::parse(spent->payload);
    const std::string method = json_text(flow, {"method"});
    std::string digest_hex = crypto::sha256_hex(verifier), digest;
    // sha256_hex gives 64 hex characters. Each pair turns back into one byte, for example "3f"
    // becomes 0x3F, giving the 32 raw bytes that S256 base64url-encodes.
    for (std::size_t i = 0; i + 1 < digest_hex.size(); i += 2) {
      digest += static_cast<char>(std::stoi(digest_hex.substr(i, 2), nullptr, 16));
    }
    const std::string expected = method == "plain" ? verifier : crypto::base64url(digest);
    // An empty verifier is refused in both methods, including plain.
    if (verifier.empty() || !crypto::equal_secrets(expected, json_text(flow, {"challenge"}))) {
      throw ApiError(Status::forbidden, "bad_code_verifier",
                     "code challenge does not match previously saved code verifier");
    }
    auto user = find_user(connection, spent->user_id);
    if (!user) throw ApiError(Status::not_found, "user_not_found", "User not found");
    // The sign-in time is saved in the same transaction that starts the session, so it is stored
    // only if the session is started.
    user->last_sign_in_at = clock::now_iso();
    save_user(connection, *user);
    return start_session(connection, *user, context_.keys, SessionMethod::oauth);
  });
}

}  // namespace veridraft::auth
