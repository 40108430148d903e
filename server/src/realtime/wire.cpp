/*
 * Converts realtime messages between the WebSocket wire and the Message struct. Text frames follow
 * one of two framings: version 2 uses a five-element JSON array and version 1 uses a JSON object
 * with named fields. Binary frames carry broadcast pushes only, and they are rewritten into the
 * same "broadcast" message that a text frame would produce. encode writes the text form for either
 * framing.
 */
#include "realtime/wire.hpp"

#include <boost/json.hpp>

namespace veridraft::realtime {
namespace json = boost::json;

namespace {

// Normalises join_ref and ref: strings are kept, integers become their decimal text (5 becomes
// "5"), and anything else becomes null.
json::value ref_value(const json::value* value) {
  if (!value || value->is_null()) return nullptr;
  if (value->is_string()) return *value;
  if (value->is_int64() || value->is_uint64()) return json::string{json::serialize(*value)};
  return nullptr;
}

// Parses without throwing, so malformed JSON gives nullopt.
std::optional<json::value> parse(std::string_view text) {
  boost::system::error_code error;
  auto value = json::parse(text, error);
  if (error) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Message> decode_text(std::string_view frame, Vsn vsn) {
  auto value = parse(frame);
  if (!value) return std::nullopt;
  Message message;
  if (vsn == Vsn::v2) {
    auto* array = value->if_array();
    // The array must have exactly five elements, and elements 2 and 3, the topic and the event,
    // must be strings. The refs may be of any type and are normalised by ref_value.
    if (!array || array->size() != 5 || !(*array)[2].is_string() || !(*array)[3].is_string()) return std::nullopt;
    message.join_ref = ref_value(&(*array)[0]);
    message.ref = ref_value(&(*array)[1]);
    message.topic = (*array)[2].as_string();
    message.event = (*array)[3].as_string();
    message.payload = std::move((*array)[4]);
  } else {
    auto* object = value->if_object();
    if (!object) return std::nullopt;
    const auto* topic = object->if_contains("topic");
    const auto* event = object->if_contains("event");
    if (!topic || !topic->is_string() || !event || !event->is_string()) return std::nullopt;
    message.join_ref = ref_value(object->if_contains("join_ref"));
    message.ref = ref_value(object->if_contains("ref"));
    message.topic = topic->as_string();
    message.event = event->as_string();
    // In version 1, a missing payload field leaves the payload null. It is then replaced just
    // below.
    if (auto* payload = object->if_contains("payload")) message.payload = std::move(*payload);
  }
  // A null payload, in either framing, becomes an empty object, so handlers can always treat the
  // payload as an object.
  if (message.payload.is_null()) message.payload = json::object{};
  return message;
}

// Kind 3 ("user broadcast push"): a header of lengths, then join_ref, ref, topic, user event,
// metadata and the payload. Only JSON payloads are carried on.
std::optional<Message> decode_binary(std::string_view frame) {
  // The header is seven bytes: the kind byte (3), five one-byte lengths for join_ref, ref, topic,
  // event and metadata, and one encoding byte.
  constexpr std::size_t kHeader = 7;
  if (frame.size() < kHeader || static_cast<unsigned char>(frame[0]) != 3) return std::nullopt;
  // Each length is a single unsigned byte, so every field is at most 255 bytes.
  const auto length = [&](std::size_t at) { return static_cast<std::size_t>(static_cast<unsigned char>(frame[at])); };
  const std::size_t join_ref_size = length(1), ref_size = length(2), topic_size = length(3), event_size = length(4),
                    meta_size = length(5);
  const bool json_payload = frame[6] == 1;
  std::size_t offset = kHeader;
  // For example, lengths 1, 1, 5, 4 and 0 need at least 7 + 11 = 18 bytes. Whatever follows the
  // fields is the payload.
  if (frame.size() < offset + join_ref_size + ref_size + topic_size + event_size + meta_size) return std::nullopt;
  const auto take = [&](std::size_t size) {
    auto part = frame.substr(offset, size);
    offset += size;
    return part;
  };
  const auto join_ref = take(join_ref_size);
  const auto ref = take(ref_size);
  const auto topic = take(topic_size);
  const auto event = take(event_size);
  // The metadata is stepped over and not used.
  take(meta_size);
  // Only encoding byte 1, JSON, is accepted. Any other payload encoding drops the frame.
  if (!json_payload) return std::nullopt;
  auto payload = parse(frame.substr(offset));
  if (!payload) return std::nullopt;
  Message message;
  message.join_ref = join_ref.empty() ? json::value(nullptr) : json::value(json::string{join_ref});
  message.ref = ref.empty() ? json::value(nullptr) : json::value(json::string{ref});
  message.topic = topic;
  message.event = "broadcast";
  // The user event moves into the payload, in the same shape a text broadcast carries:
  // {"type":"broadcast","event":...,"payload":...}.
  message.payload = json::object{{"type", "broadcast"}, {"event", event}, {"payload", std::move(*payload)}};
  return message;
}

// The output mirrors decode_text: the refs are written as stored, either strings or null.
std::string encode(const Message& message, Vsn vsn) {
  if (vsn == Vsn::v2) {
    return json::serialize(json::array{message.join_ref, message.ref, json::string{message.topic},
                                       json::string{message.event}, message.payload});
  }
  return json::serialize(json::object{{"join_ref", message.join_ref},
                                      {"ref", message.ref},
                                      {"topic", message.topic},
                                      {"event", message.event},
                                      {"payload", message.payload}});
}

}  // namespace veridraft::realtime
