/*
 * Implements the AI proxy behind ai_routes with one shared AiService. It authenticates the caller,
 * enforces the body size limit and a per-user rate limit, parses the JSON body and dispatches by
 * route. Each model route builds a ModelQuestion from instructions, a text prompt and a page
 * image. It sends the question through ask while holding an InFlight slot and passes the answer
 * through the matching answer check. ApiError and ModelError both become error responses, and the
 * AiCall filled in along the way is recorded once a user is identified.
 */
#include "ai/ai_routes.hpp"

#include <spdlog/spdlog.h>
#include <boost/json.hpp>

#include <atomic>
#include <memory>

#include "ai/answer_checks.hpp"
#include "ai/builtin_analysis.hpp"
#include "ai/call_ledger.hpp"
#include "ai/model_client.hpp"
#include "ai/model_prompts.hpp"
#include "api/api_error.hpp"
#include "api/bearer_caller.hpp"
#include "api/json_body.hpp"
#include "api/responses.hpp"
#include "auth/rate_limiter.hpp"
#include "clock/iso_time.hpp"

namespace veridraft::ai {
namespace json = boost::json;
using api::ApiError;
using http::Status;

namespace {

// The default byte cap for text members; image members pass max_request_bytes instead and mode
// passes 40.
constexpr std::size_t kMaxQuestionBytes = 4000;

// Over-long text is refused with 400 INVALID_BODY rather than cut.
std::string text_member(const json::value& body, std::string_view name, std::size_t max = kMaxQuestionBytes) {
  std::string text = api::text_member(body, name);
  if (text.size() > max) throw ApiError(Status::bad_request, "INVALID_BODY", std::string{name} + " is too long");
  return text;
}

// Forwards the body's pageSizePt member as serialized JSON, or "{}" when the body is not an object
// or lacks it.
std::string page_size_text(const json::value& body) {
  const auto* object = body.if_object();
  const auto* size = object ? object->if_contains("pageSizePt") : nullptr;
  return size ? json::serialize(*size) : "{}";
}

// Holds one of the few model calls allowed at a time: each holds an I/O thread while it waits.
class InFlight {
 public:
  // Increments first and tests the previous count: with limit 2, a third concurrent caller sees 2,
  // undoes its increment and gets 429 AX_BUSY. Because the constructor threw, no destructor runs
  // to decrement a second time.
  InFlight(std::atomic<unsigned>& count, unsigned limit) : count_(count) {
    if (count_.fetch_add(1) >= limit) {
      count_.fetch_sub(1);
      throw ApiError(Status::too_many_requests, "AX_BUSY", "The AI is answering other requests; try again shortly");
    }
  }
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;
  ~InFlight() { count_.fetch_sub(1); }

 private:
  std::atomic<unsigned>& count_;
};

class AiService {
 public:
  // A requests_per_minute of zero is raised to 1, so each user still gets one request per minute.
  AiService(const api::ServiceContext& context, AiSettings settings)
      : context_(context),
        settings_(std::move(settings)),
        limiter_(std::max(settings_.requests_per_minute, 1U), std::chrono::seconds(60)) {}

  http::Response handle(http::Request&& request) {
    const auto began = std::chrono::steady_clock::now();
    AiCall call;
    const std::string path{http::target_path(request.target())};
    // The route is the path after kAiPrefix and its slash: "/api/ax/measure" gives "measure",
    // while "/api/ax" or "/api/ax/" gives an empty route that the check below refuses with 404.
    call.route = path.size() > std::string_view{kAiPrefix}.size() + 1
                     ? path.substr(std::string_view{kAiPrefix}.size() + 1)
                     : std::string{};
    call.request_bytes = request.body().size();
    std::optional<http::Response> response;
    try {
      // Method and route are checked before sign-in, so these refusals leave user_id empty and
      // never reach the ledger.
      if (request.method() != http::Verb::post) {
        throw ApiError(Status::method_not_allowed, "METHOD_NOT_ALLOWED", "AI requests are sent with POST");
      }
      if (call.route != "measure" && call.route != "review" && call.route != "qa" && call.route != "analyze") {
        throw ApiError(Status::not_found, "NOT_FOUND", "Unknown AI route: " + call.route);
      }
      call.user_id = signed_in_user(request);
      // The size check runs before the limiter is consulted, so an oversized body is refused
      // without calling take for the user.
      if (request.body().size() > settings_.max_request_bytes) {
        throw ApiError(Status::payload_too_large, "PAYLOAD_TOO_LARGE",
                       "The AI request is larger than this server accepts (" +
                           std::to_string(settings_.max_request_bytes) + " bytes)");
      }
      if (!limiter_.take(call.user_id)) {
        throw ApiError(Status::too_many_requests, "RATE_LIMITED", "Too many AI requests; try again in a minute");
      }
      const json::value body = api::parse_json_body(request);
      json::object answer = dispatch(call, body);
      // Every successful answer carries the count of model items the checks discarded.
      answer["dropped"] = call.dropped;
      const std::string text = json::serialize(answer);
      call.response_bytes = text.size();
      call.outcome = "ok";
      response = api::text_response(request, Status::ok, text);
    } catch (const ApiError& error) {
      call.outcome = error.code();
      response = api::error_response(request, error);
    } catch (const ModelError& error) {
      const ApiError refusal = model_refusal(error);
      spdlog::warn("[ai] {}: {}", call.route, error.what());
      call.outcome = refusal.code();
      response = api::error_response(request, refusal);
    }
    call.duration = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    if (!call.user_id.empty()) record_call(context_.database, call);
    // response is set on success and in each catch; any other exception type leaves handle without
    // a ledger entry.
    return std::move(*response);
  }

 private:
  // The user of the access token in the Authorization header, whose session is still open.
  std::string signed_in_user(const http::Request& request) const {
    // Only "Bearer " or "bearer " followed by at least one character is accepted; anything else
    // leaves bearer empty and yields 401.
    std::string_view bearer;
    if (const auto header = request.find(http::Field::authorization); header != request.end()) {
      const std::string_view value = header->value();
      if (value.size() > 7 && (value.starts_with("Bearer ") || value.starts_with("bearer "))) bearer = value.substr(7);
    }
    if (bearer.empty()) throw ApiError(Status::unauthorized, "401", "Sign in to use the AI assistant");
    const api::Caller caller = api::caller_of_access_token(bearer, context_.keys);
    // Without a session store the check is skipped; with one, a token whose session is closed is
    // refused even though the token itself was accepted.
    if (context_.sessions && !context_.sessions->open(caller.session_id)) {
      throw ApiError(Status::unauthorized, "session_not_found",
                     "This session has ended (signed out or expired): sign in again");
    }
    return caller.user_id;
  }

  // unreachable and refused fall through to the generic 502 AX_PROVIDER_ERROR after the switch.
  static ApiError model_refusal(const ModelError& error) {
    switch (error.failure()) {
      case ModelFailure::timeout:
        return {Status::gateway_timeout, "AX_TIMEOUT", "The AI model did not answer in time"};
      case ModelFailure::malformed:
        return {Status::bad_gateway, "AX_MALFORMED_ANSWER", "The AI model's answer could not be used"};
      case ModelFailure::unreachable:
      case ModelFailure::refused:
        break;
    }
    return {Status::bad_gateway, "AX_PROVIDER_ERROR", "The AI model provider could not answer"};
  }

  json::value ask(const ModelQuestion& question) {
    // Configuration is checked before a slot is taken, so an unconfigured server never counts
    // toward max_calls_in_flight.
    if (!settings_.configured()) {
      throw ApiError(Status::service_unavailable, "AX_NOT_CONFIGURED", "No AI model provider is configured");
    }
    // The slot is held for the whole blocking ask_model call and released by InFlight's destructor
    // whether it returns or throws.
    const InFlight slot{in_flight_, std::max(settings_.max_calls_in_flight, 1U)};
    return ask_model(settings_, question);
  }

  // Adds the drop count to the call even for an unusable answer, so the ledger still sees it. The
  // error then becomes a malformed ModelError, which handle maps to 502 AX_MALFORMED_ANSWER.
  static json::value usable(Checked checked, AiCall& call) {
    call.dropped += checked.dropped;
    if (!checked.value) throw ModelError(ModelFailure::malformed, "the model's answer failed the checks");
    return std::move(*checked.value);
  }

  json::object dispatch(AiCall& call, const json::value& body) {
    const std::string created_at = clock::now_iso();
    if (call.route == "analyze") return analyze(call, body);
    if (call.route == "measure") {
      const std::string prompt = text_member(body, "userPrompt");
      const std::string region = body.is_object() && body.as_object().contains("regionPolygon")
                                     ? json::serialize(body.as_object().at("regionPolygon"))
                                     : "[]";
      call.analyser = "model";
      const json::value answer = ask(
          {std::string{measure_instructions()},
           "Region polygon: " + region + "\nPage size (points): " + page_size_text(body) + "\nInstruction: " + prompt,
           text_member(body, "pageImageBase64", settings_.max_request_bytes)});
      return {{"suggestion", usable(check_suggestion(answer, prompt), call)}};
    }
    if (call.route == "review") {
      call.analyser = "model";
      const json::value answer =
          ask({std::string{review_instructions()},
               "Mode: " + text_member(body, "mode", 40) + "\nPage size (points): " + page_size_text(body),
               text_member(body, "afterImageBase64", settings_.max_request_bytes)});
      return {{"findings", usable(check_findings(answer, created_at), call)}};
    }
    // Only qa reaches here, because handle already limited the route to the four known names.
    const std::string question = text_member(body, "question");
    if (question.empty()) throw ApiError(Status::bad_request, "INVALID_BODY", "question is required");
    call.analyser = "model";
    const json::value answer = ask({std::string{question_instructions()},
                                    "Question: " + question + "\nPage size (points): " + page_size_text(body),
                                    text_member(body, "pageImageBase64", settings_.max_request_bytes)});
    return {{"answer", usable(check_answer(answer, question, created_at), call)}};
  }

  json::object analyze(AiCall& call, const json::value& body) {
    // The page is read before the configuration check: the builtin analyser uses it directly, and
    // the model path uses it to filter regions.
    const AnalysisPage page = analysis_page_of(body);
    if (!settings_.configured()) {
      call.analyser = "builtin";
      return {{"analysis", builtin_analysis(page)}, {"analyser", "builtin"}};
    }
    call.analyser = "model";
    const json::value answer = ask({std::string{analysis_instructions()}, "Page size (points): " + page_size_text(body),
                                    text_member(body, "pageImageBase64", settings_.max_request_bytes)});
    json::value analysis = usable(check_analysis(answer), call);
    // Regions that pass the shape checks but that drop_regions_off_ink removes against the page
    // are added to the dropped count.
    call.dropped += drop_regions_off_ink(analysis.as_object(), page);
    return {{"analysis", std::move(analysis)}, {"analyser", "model"}};
  }

  const api::ServiceContext& context_;
  const AiSettings settings_;
  auth::RateLimiter limiter_;
  std::atomic<unsigned> in_flight_{0};
};

}  // namespace

http::Router::Handler ai_routes(const api::ServiceContext& context, AiSettings settings) {
  // Every copy of the handler shares this one AiService, so the rate limiter and in-flight counter
  // are common to all copies and live as long as any copy does.
  auto service = std::make_shared<AiService>(context, std::move(settings));
  return [service](http::Request&& request) { return service->handle(std::move(request)); };
}

}  // namespace veridraft::ai
