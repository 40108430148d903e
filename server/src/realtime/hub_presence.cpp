/*
 * Handles track and untrack from a subscribed socket, keeping at most one local presence per
 * socket per channel. Presence changes are built into presence_diff payloads grouped by key, each
 * with a metas list. Every change is fanned out to all subscribers, the sender included, and
 * published to peers while the hub lock is held.
 */
#include "realtime/hub.hpp"

#include "realtime/hub_messages.hpp"
#include "realtime/topic_access.hpp"

// Presence on the hub's channels: track and untrack from local sockets, and the diffs that tell
// subscribers who came and went.
namespace veridraft::realtime {
namespace json = boost::json;
using namespace detail;

void Hub::presence(const std::shared_ptr<Session>& session, const Message& message) {
  // The event is read before the lock is taken; it needs no shared state.
  const std::string event = [&] {
    const auto* value = field(message.payload, "event");
    return value ? text_of(*value) : std::string{};
  }();
  std::lock_guard lock{mutex_};
  const auto found = channels_.find(message.topic);
  bool joined = false;
  if (found != channels_.end()) {
    for (const auto& s : found->second.subscriptions) joined = joined || s.session->id() == session->id();
  }
  // Non-members and any event other than track or untrack get the same "Not joined" error, and
  // only when the message has a ref.
  if (!joined || (event != "track" && event != "untrack")) {
    if (!message.ref.is_null())
      reply(*session, message, "error", json::object{{"reason", "Not joined to this channel"}});
    return;
  }
  auto& channel = found->second;
  // The socket's earlier presence is dropped first, so a repeated track replaces the old meta and
  // the diff carries both a leave and a join.
  auto leaves = drop_presences(channel, {}, session->id());
  json::object joins;
  if (event == "track") {
    std::string key;
    // The key is the one fixed for the subscription at join, so a client cannot change it by
    // tracking.
    for (const auto& s : channel.subscriptions) {
      if (s.session->id() == session->id()) key = s.presence_key;
    }
    json::object meta;
    if (const auto* given = field(message.payload, "payload"); given && given->is_object()) meta = given->as_object();
    if (speaks_as_caller(std::string_view{message.topic}.substr(kTopicPrefix.size()))) {
      meta["userId"] = session->caller().user_id;
    }
    // The ref is the instance prefix followed by the counter; with the counter at 7, the prefix
    // then "7", after which the counter moves to 8.
    meta["phx_ref"] = presence_ref_prefix_ + std::to_string(next_presence_ref_++);
    channel.presences.push_back({{}, session->id(), key, meta});
    joins[key] = json::object{{"metas", json::array{meta}}};
    publish_locked({.kind = PeerMessage::Kind::track,
                    .topic = message.topic,
                    .session = session->id(),
                    .key = key,
                    .payload = meta});
  } else {
    publish_locked({.kind = PeerMessage::Kind::untrack, .topic = message.topic, .session = session->id()});
  }
  fan_out(channel,
          Message{nullptr, nullptr, message.topic, "presence_diff",
                  json::object{{"joins", std::move(joins)}, {"leaves", std::move(leaves)}}},
          0);
  if (!message.ref.is_null()) reply(*session, message, "ok", {});
}

// A presence matches only on both session and origin, so the same session number held by another
// instance is a different presence. Metas are moved out of the erased entries, and all of them are
// grouped under their key.
json::object Hub::drop_presences(Channel& channel, const std::string& origin, std::uint64_t session) {
  json::object leaves;
  std::erase_if(channel.presences, [&](Presence& presence) {
    if (presence.session != session || presence.origin != origin) return false;
    auto& entry = leaves[presence.key];
    if (!entry.is_object()) entry = json::object{{"metas", json::array{}}};
    entry.as_object()["metas"].as_array().push_back(std::move(presence.meta));
    return true;
  });
  return leaves;
}

// An empty diff is not sent.
void Hub::fan_out_diff(const std::string& topic, const Channel& channel, json::object joins, json::object leaves) {
  if (joins.empty() && leaves.empty()) return;
  fan_out(channel,
          Message{nullptr, nullptr, topic, "presence_diff",
                  json::object{{"joins", std::move(joins)}, {"leaves", std::move(leaves)}}},
          0);
}

}  // namespace veridraft::realtime
