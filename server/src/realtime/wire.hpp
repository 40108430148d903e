#pragma once

#include <boost/json/value.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace veridraft::realtime {

// The two framings realtime-js speaks: "1.0.0" sends JSON objects, "2.0.0" JSON arrays
// [join_ref, ref, topic, event, payload] plus a binary frame for broadcast pushes.
enum class Vsn { v1, v2 };

struct Message {
  boost::json::value join_ref;  // string or null
  boost::json::value ref;       // string or null
  std::string topic;
  std::string event;
  boost::json::value payload;
};

// Parses one incoming frame; nullopt when it is not a message of the framing.
std::optional<Message> decode_text(std::string_view frame, Vsn vsn);
std::optional<Message> decode_binary(std::string_view frame);

std::string encode(const Message& message, Vsn vsn);

}  // namespace veridraft::realtime
