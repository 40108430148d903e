/*
 * Serves the /functions/v1/ endpoints through one FunctionService that all copies of the returned
 * handler share, so its rate limiters count across every request. handle identifies the caller,
 * requires POST and dispatches on the name after the prefix. Error ingest and the welcome mail are
 * handled here; other functions are handled by their own modules. Any ApiError or DbError raised
 * inside a function becomes an error response, and DbError is translated using the caller's
 * identity.
 */
#include "functions/function_routes.hpp"

#include <spdlog/spdlog.h>
#include <boost/json.hpp>

#include <memory>

#include "api/api_error.hpp"
#include "api/json_body.hpp"
#include "api/responses.hpp"
#include "auth/accounts.hpp"
#include "auth/rate_limiter.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"
#include "functions/external_upload.hpp"
#include "functions/invite_email.hpp"
#include "functions/link_token_scrubber.hpp"
#include "functions/share_sheet.hpp"
#include "functions/upload_scan.hpp"
#include "rest/rest_routes.hpp"

namespace veridraft::functions {
namespace json = boost::json;
using api::ApiError;
using http::Status;

namespace {

constexpr std::size_t kMaxErrorBatchBytes = 64 * 1024;
constexpr std::size_t kMaxEventsPerBatch = 20;
// Each limit is a count per key in a 60-second window; the key is a user id or peer address, as
// each route chooses.
constexpr std::size_t kBatchesPerMinute = 30;
constexpr std::size_t kInviteMailsPerMinute = 20;
constexpr std::size_t kShareOpensPerMinute = 120;
constexpr std::size_t kExternalUploadsPerMinute = 30;
constexpr std::size_t kWeatherCallsPerMinute = 30;

// Applies the scrubber to every text inside a JSON value.
json::value scrubbed(const json::value& value) {
  // Recurses through arrays and objects, scrubbing object keys as well as string values. Numbers,
  // booleans and null come back unchanged.
  if (value.is_string()) return json::value(scrub_link_tokens(value.as_string()));
  if (value.is_array()) {
    json::array out;
    for (const auto& item : value.as_array()) out.push_back(scrubbed(item));
    return out;
  }
  if (value.is_object()) {
    json::object out;
    for (const auto& [key, item] : value.as_object()) out[scrub_link_tokens(key)] = scrubbed(item);
    return out;
  }
  return value;
}

// Holds references to the context and signer, so both must outlive the service. The rate limiters
// are members changed on every limited call.
class FunctionService {
 public:
  FunctionService(const api::ServiceContext& context, const storage::ObjectStore& store,
                  const storage::UrlSigner& signer, std::size_t error_reports_per_day, KmaSettings kma)
      : context_(context),
        signer_(signer),
        upload_scan_(context, store, signer),
        reports_per_day_(error_reports_per_day),
        kma_(std::move(kma)) {}

  http::Response handle(http::Request&& request) {
    // Declared before the try so the DbError handler can pass the identity to db_error_to_api. If
    // identify itself throws, the caller stays default-constructed.
    api::Caller caller;
    try {
      caller = api::identify(request, context_);
      const std::string path{http::target_path(request.target())};
      constexpr std::string_view prefix = "/functions/v1/";
      // The name is whatever follows the first 14 characters. A path no longer than the prefix
      // gives an empty name, which falls through to the 404 at the end.
      const std::string name = path.size() > prefix.size() ? path.substr(prefix.size()) : std::string{};
      // Checked before any name is matched, so even an unknown function name answers 405 to a
      // non-POST request.
      if (request.method() != http::Verb::post) {
        throw ApiError(Status::method_not_allowed, "METHOD_NOT_ALLOWED", "Functions are called with POST");
      }
      if (name == "error-ingest") return error_ingest(request, caller);
      if (name == "send-welcome-email") return welcome_email(request, caller);
      if (name == "send-invite-email") {
        // Only signed-in callers are counted, keyed by their user id.
        if (caller.signed_in() && !invite_limit_.take(caller.user_id)) {
          throw ApiError(Status::too_many_requests, "RATE_LIMITED",
                         "초대 메일을 너무 자주 보냈습니다. 잠시 후 다시 시도하세요.");
        }
        return send_invite_email(context_, request, caller);
      }
      if (name == "kma-weather") {
        if (caller.signed_in() && !weather_limit_.take(caller.user_id)) {
          throw ApiError(Status::too_many_requests, "RATE_LIMITED", "Too many weather requests");
        }
        return kma_weather(request, caller, kma_);
      }
      if (name == "upload-scan") return upload_scan_.handle(request, caller);
      if (name == "external-upload") {
        // Link holders have no account, so this limiter and the share-sheet limiter are keyed by
        // the peer header.
        if (!external_upload_limit_.take(std::string{request[http::kPeerHeader]})) {
          throw ApiError(Status::too_many_requests, "RATE_LIMITED", "Too many uploads through external links");
        }
        return external_upload(context_, signer_, request);
      }
      if (name == "share-sheet") {
        if (!share_limit_.take(std::string{request[http::kPeerHeader]})) {
          throw ApiError(Status::too_many_requests, "RATE_LIMITED", "Too many share link opens");
        }
        return share_sheet(context_, signer_, request);
      }
      throw ApiError(Status::not_found, "NOT_FOUND", "Function not found: " + name);
    } catch (const ApiError& error) {
      return api::error_response(request, error);
    } catch (const db::DbError& error) {
      return api::error_response(request, rest::db_error_to_api(error, caller));
    }
  }

 private:
  // Order of checks: byte size, per-key minute limit, body shape, then the per-address daily quota
  // inside the transaction. Example: a quota of 100 with 95 rows in the last 24 hours gives room
  // min(20, 5) = 5. Of 8 events the first 5 are stored and the reply is {"stored":5}. With 100
  // rows already, nothing is stored and 429 is returned.
  http::Response error_ingest(const http::Request& request, const api::Caller& caller) {
    if (request.body().size() > kMaxErrorBatchBytes) {
      throw ApiError(Status::payload_too_large, "PAYLOAD_TOO_LARGE", "Error batch is too large");
    }
    // Signed-in reports share a per-user minute limit, others a per-address one; the daily quota
    // below is always per address.
    const std::string who =
        caller.signed_in() ? "user:" + caller.user_id : "address:" + std::string{request[http::kPeerHeader]};
    if (!ingest_limit_.take(who)) throw ApiError(Status::too_many_requests, "RATE_LIMITED", "Too many error reports");
    const auto body = api::parse_json_body(request);
    const auto* events = body.is_object() ? body.as_object().if_contains("events") : nullptr;
    if (!events || !events->is_array()) throw ApiError(Status::bad_request, "INVALID_BODY", "events must be a list");
    // Scrubbed before being cut to 100 bytes, so the cut can never leave part of a link token.
    const std::string session = scrub_link_tokens(api::text_member(body, "session_id")).substr(0, 100);
    const std::string bundle = scrub_link_tokens(api::text_member(body, "bundle_hash")).substr(0, 100);
    const std::string address{request[http::kPeerHeader]};
    std::size_t stored = 0;
    const bool over_quota = context_.database.transaction([&](db::Connection& connection) {
      const std::string now = clock::now_iso();
      // The table grows by at most the daily quota per address, whoever signs the reports.
      const auto today =
          connection.exec("SELECT count(*) FROM error_events WHERE address = $1 AND created_at > $2",
                          {db::Param::of(address),
                           db::Param::of(clock::iso(std::chrono::system_clock::now() - std::chrono::hours(24)))});
      const auto used = static_cast<std::size_t>(db::to_integer(today.rows.at(0).at(0)));
      // A true result writes nothing and becomes a 429 after the transaction returns.
      if (used >= reports_per_day_) return true;
      const std::size_t room = std::min(kMaxEventsPerBatch, reports_per_day_ - used);
      for (const auto& event : events->as_array()) {
        // Events beyond the room are dropped without error; the count in the reply shows how many
        // were kept.
        if (stored == room) break;
        // Each event is stored as serialized JSON after every string and key in it has been
        // scrubbed of link tokens.
        connection.exec(
            "INSERT INTO error_events (id, user_id, session_id, bundle_hash, event, created_at, address) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7)",
            {db::Param::of(crypto::random_uuid()),
             caller.signed_in() ? db::Param::of(caller.user_id) : db::Param::null(), db::Param::of(session),
             db::Param::of(bundle), db::Param::of(json::serialize(scrubbed(event))), db::Param::of(now),
             db::Param::of(address)});
        ++stored;
      }
      return false;
    });
    if (over_quota) {
      throw ApiError(Status::too_many_requests, "RATE_LIMITED", "Too many error reports from this address today");
    }
    return api::text_response(request, Status::ok, json::serialize(json::object{{"stored", stored}}));
  }

  // First claims the send by setting welcome_sent_at only where it is NULL, then mails. A second
  // call, even a parallel one, finds no row to update and answers already_sent.
  http::Response welcome_email(const http::Request& request, const api::Caller& caller) {
    if (!caller.signed_in()) throw ApiError(Status::unauthorized, "UNAUTHORIZED", "Sign-in required");
    // Claiming the send in the database makes it once per user, even with parallel calls.
    const auto claimed = context_.database.transaction([&](db::Connection& connection) {
      return connection.exec(
          "UPDATE auth_users SET welcome_sent_at = $2 WHERE id = $1 AND welcome_sent_at IS NULL RETURNING id",
          {db::Param::of(caller.user_id), db::Param::of(clock::now_iso())});
    });
    if (claimed.empty()) {
      return api::text_response(request, Status::ok, R"({"sent":false,"reason":"already_sent"})");
    }
    const auto user = context_.database.transaction(
        [&](db::Connection& connection) { return auth::find_user(connection, caller.user_id); }, false);
    if (!user) throw ApiError(Status::not_found, "NOT_FOUND", "User not found");
    const std::string name = auth::metadata_name(user->metadata);
    // The mail is sent outside any transaction, after the claim has been committed.
    try {
      context_.mailer.send({user->email, "Veridraft에 오신 것을 환영합니다 / Welcome to Veridraft",
                            (name.empty() ? std::string{"안녕하세요"} : name + "님, 안녕하세요") +
                                ".\nVeridraft 가입을 환영합니다. 첫 프로젝트를 만들어 도면을 올려 보세요.\n\n"
                                "Welcome to Veridraft. Create your first project and upload a drawing.\n\n" +
                                context_.public_url + "\n"});
    } catch (const std::exception& error) {
      // On failure the claim is cleared in a separate transaction so a later call can send again,
      // and 502 is returned.
      spdlog::warn("[functions] welcome mail failed: {}", error.what());
      // Give the next call another chance.
      context_.database.transaction([&](db::Connection& connection) {
        connection.exec("UPDATE auth_users SET welcome_sent_at = NULL WHERE id = $1", {db::Param::of(caller.user_id)});
      });
      throw ApiError(Status::bad_gateway, "MAIL_FAILED", "The welcome mail could not be sent");
    }
    return api::text_response(request, Status::ok, R"({"sent":true})");
  }

  const api::ServiceContext& context_;
  const storage::UrlSigner& signer_;
  const UploadScan upload_scan_;
  // Daily error-event quota per address, fixed at construction.
  const std::size_t reports_per_day_;
  const KmaSettings kma_;
  // Each limiter allows its count per key per 60 seconds and lives as long as the service.
  auth::RateLimiter ingest_limit_{kBatchesPerMinute, std::chrono::seconds(60)};
  auth::RateLimiter invite_limit_{kInviteMailsPerMinute, std::chrono::seconds(60)};
  auth::RateLimiter share_limit_{kShareOpensPerMinute, std::chrono::seconds(60)};
  auth::RateLimiter external_upload_limit_{kExternalUploadsPerMinute, std::chrono::seconds(60)};
  auth::RateLimiter weather_limit_{kWeatherCallsPerMinute, std::chrono::seconds(60)};
};

}  // namespace

// store is used only to build UploadScan. The shared_ptr in the lambda keeps the single service
// alive while any copy of the handler exists.
http::Router::Handler function_routes(const api::ServiceContext& context, const storage::ObjectStore& store,
                                      const storage::UrlSigner& signer, std::size_t error_reports_per_day,
                                      KmaSettings kma) {
  auto service = std::make_shared<FunctionService>(context, store, signer, error_reports_per_day, std::move(kma));
  return [service](http::Request&& request) { return service->handle(std::move(request)); };
}

}  // namespace veridraft::functions
