/*
 * Sends one question to a chat-completions endpoint and extracts the JSON object from the reply.
 * request_body builds the system and user messages, and ask_model posts them and maps each way of
 * failing onto a ModelFailure. object_in then pulls the object out of the first choice's message
 * text.
 */
#include "ai/model_client.hpp"

#include <boost/json.hpp>

#include "auth/outgoing_http.hpp"

namespace veridraft::ai {
namespace json = boost::json;

namespace {

std::string request_body(const AiSettings& settings, const ModelQuestion& question) {
  json::array content{json::object{{"type", "text"}, {"text", question.text}}};
  // The image part is added only when an image is given, as a JPEG data URL built from the bare
  // Base64.
  if (!question.image_base64.empty()) {
    content.push_back(json::object{
        {"type", "image_url"},
        {"image_url", {{"url", "data:image/jpeg;base64," + question.image_base64}}},
    });
  }
  // Temperature 0 and the json_object response format ask for a repeatable reply that is a single
  // JSON object.
  json::object body{
      {"messages", json::array{json::object{{"role", "system"}, {"content", question.instructions}},
                               json::object{{"role", "user"}, {"content", std::move(content)}}}},
      {"temperature", 0},
      {"response_format", {{"type", "json_object"}}},
  };
  // The model field is sent only when one is configured; otherwise the endpoint's default applies.
  if (!settings.model.empty()) body["model"] = settings.model;
  return json::serialize(body);
}

// The JSON object in a message: the whole text, or the inside of a fenced block, or the span from
// the first "{" to the last "}".
std::optional<json::value> object_in(std::string_view text) {
  const auto parse = [](std::string_view candidate) -> std::optional<json::value> {
    boost::system::error_code error;
    json::value value = json::parse(candidate, error);
    // Valid JSON that is not an object, such as an array, counts as no answer.
    if (error || !value.is_object()) return std::nullopt;
    return value;
  };
  if (auto whole = parse(text)) return whole;
  // This is the fallback for text around the object, such as a ```json fence or a sentence. Taking
  // the span from the first '{' to the last '}' keeps nested braces inside the outer object.
  const auto first = text.find('{');
  const auto last = text.rfind('}');
  if (first == std::string_view::npos || last == std::string_view::npos || last < first) return std::nullopt;
  return parse(text.substr(first, last - first + 1));
}

}  // namespace

json::value ask_model(const AiSettings& settings, const ModelQuestion& question) {
  std::vector<std::pair<std::string, std::string>> headers;
  // No Authorization header is sent when no key is set.
  if (!settings.key.empty()) headers.emplace_back("Authorization", "Bearer " + settings.key);
  auth::OutgoingResponse response;
  try {
    response = auth::post_json(settings.url, request_body(settings, question), headers, settings.timeout);
  } catch (const auth::OutgoingTimeout&) {
    throw ModelError(ModelFailure::timeout, "the model did not answer within the time-out");
  } catch (const std::exception& error) {
    throw ModelError(ModelFailure::unreachable, error.what());
  }
  // Any status outside 2xx counts as a refusal, and the message gives only the status, never the
  // body.
  if (response.status < 200 || response.status >= 300) {
    throw ModelError(ModelFailure::refused, "the model provider answered status " + std::to_string(response.status));
  }
  boost::system::error_code error;
  const json::value reply = json::parse(response.body, error);
  const json::value* content = nullptr;
  if (!error) {
    // Each step checks the type before descending, so a reply of the wrong shape leaves content
    // null instead of throwing.
    const auto* choices = reply.is_object() ? reply.as_object().if_contains("choices") : nullptr;
    if (choices && choices->is_array() && !choices->as_array().empty()) {
      const auto& first = choices->as_array().front();
      const auto* message = first.is_object() ? first.as_object().if_contains("message") : nullptr;
      content = message && message->is_object() ? message->as_object().if_contains("content") : nullptr;
    }
  }
  if (!content || !content->is_string()) {
    throw ModelError(ModelFailure::malformed, "the provider's answer is not a chat completion");
  }
  auto object = object_in(content->as_string());
  if (!object) throw ModelError(ModelFailure::malformed, "the model's message holds no JSON object");
  return std::move(*object);
}

}  // namespace veridraft::ai
