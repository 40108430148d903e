/*
 * Readers that pull fields out of Boost.JSON payloads, returning null, empty or false instead of
 * throwing on missing or wrongly typed values, and the phx_reply envelope that the hub's source
 * files share.
 */
#pragma once

#include <boost/json.hpp>

#include <initializer_list>
#include <string>
#include <string_view>

#include "realtime/session.hpp"
#include "realtime/wire.hpp"

// Small readers and writers of channel messages that the hub's parts share.
namespace veridraft::realtime::detail {

inline constexpr std::string_view kTopicPrefix = "realtime:";

// An empty ref becomes JSON null, the form a message without a join ref takes.
inline boost::json::value as_ref(const std::string& ref) {
  return ref.empty() ? boost::json::value(nullptr) : boost::json::value(boost::json::string{ref});
}

inline std::string text_of(const boost::json::value& value) {
  return value.is_string() ? std::string{value.as_string()} : std::string{};
}

inline const boost::json::value* field(const boost::json::value& value, std::string_view key) {
  const auto* object = value.if_object();
  return object ? object->if_contains(key) : nullptr;
}

// For example, flag(v, {"broadcast", "self"}) is true only for {"broadcast": {"self": true}}; a
// missing step or any non-bool value gives false.
inline bool flag(const boost::json::value& value, std::initializer_list<std::string_view> path) {
  const boost::json::value* at = &value;
  for (const auto key : path) {
    at = field(*at, key);
    if (!at) return false;
  }
  return at->is_bool() && at->as_bool();
}

// The reply echoes the request's join_ref, ref and topic so the client can match it to what it
// sent.
inline void reply(Session& session, const Message& to, std::string_view status, boost::json::object response) {
  session.send(Message{to.join_ref, to.ref, to.topic, "phx_reply",
                       boost::json::object{{"status", status}, {"response", std::move(response)}}});
}

}  // namespace veridraft::realtime::detail
