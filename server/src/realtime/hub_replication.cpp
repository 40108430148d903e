/*
 * Carries events between this hub and other instances. publish_locked hands local events to the
 * relay, and apply replays a peer's broadcast, track, untrack, change or state message here.
 * replace_presences reconciles the whole set of presences one instance holds. Remote presences
 * live in the same Channel lists as local ones, marked by a non-empty origin, so joins see them in
 * presence_state and their diffs reach local subscribers. drop_instance clears an instance that is
 * gone, and publish_state sends this instance's own presences to the others.
 */
#include "realtime/hub.hpp"

#include <algorithm>
#include <map>

#include "realtime/hub_messages.hpp"

// Replication between server instances that share one PostgreSQL database: what this hub tells
// the others, and applying their broadcasts, presences and row changes here.
namespace veridraft::realtime {
namespace json = boost::json;
using namespace detail;

// Without a relay, on a single instance, publishing does nothing.
void Hub::publish_locked(PeerMessage message) {
  if (relay_) relay_->publish(std::move(message));
}

void Hub::apply(const PeerMessage& message) {
  using Kind = PeerMessage::Kind;
  // Peer row changes go to schedule_delivery rather than on_change, so they are not published back
  // to the peers.
  if (message.kind == Kind::change) return schedule_delivery(message.change);
  if (message.kind == Kind::state) return replace_presences(message.origin, message.presences);
  if (message.kind != Kind::broadcast && message.kind != Kind::track && message.kind != Kind::untrack) return;

  std::lock_guard lock{mutex_};
  auto found = channels_.find(message.topic);
  if (message.kind == Kind::broadcast) {
    if (found != channels_.end()) {
      // A remote broadcast to a topic with no local channel is dropped. Skip is 0 because the
      // sender is on another instance.
      fan_out(found->second, Message{nullptr, nullptr, message.topic, "broadcast", message.payload}, 0);
    }
    return;
  }
  // Remote presences are kept even without local subscribers: a later joiner gets them in its state.
  if (found == channels_.end()) {
    // An untrack for an unknown channel has nothing to remove, so no channel is created for it.
    if (message.kind == Kind::untrack) return;
    found = channels_.emplace(message.topic, Channel{}).first;
  }
  auto& channel = found->second;
  // As with local tracks, a remote track first replaces that session's earlier presence.
  auto leaves = drop_presences(channel, message.origin, message.session);
  json::object joins;
  if (message.kind == Kind::track) {
    // A non-object payload becomes an empty meta.
    const json::object meta = message.payload.is_object() ? message.payload.as_object() : json::object{};
    channel.presences.push_back({message.origin, message.session, message.key, meta});
    joins[message.key] = json::object{{"metas", json::array{meta}}};
  }
  fan_out_diff(message.topic, channel, std::move(joins), std::move(leaves));
  if (channel.subscriptions.empty() && channel.presences.empty()) channels_.erase(found);
}

// A held presence and an announced one are the same presence when their session and phx_ref agree.
// Missing ones leave, new ones join, and those in both stay without appearing in any diff.
void Hub::replace_presences(const std::string& origin, const std::vector<PeerPresence>& presences) {
  const auto ref_of = [](const json::object& meta) {
    const auto* ref = meta.if_contains("phx_ref");
    return ref ? text_of(*ref) : std::string{};
  };
  std::lock_guard lock{mutex_};
  std::map<std::string, std::vector<const PeerPresence*>> wanted;  // topic → the origin's presences
  for (const auto& presence : presences) wanted[presence.topic].push_back(&presence);
  // Topics where the origin still holds presences but which its new list omits are added with an
  // empty list, so all of those presences leave. For example, an origin holding presences on
  // topics A and B that now lists only A loses everything on B.
  for (const auto& [topic, channel] : channels_) {
    for (const auto& presence : channel.presences) {
      if (presence.origin == origin) wanted.try_emplace(topic);
    }
  }
  for (const auto& [topic, list] : wanted) {
    // operator[] may create a channel for a topic that is new here; the check at the end erases it
    // again if it stays empty.
    auto& channel = channels_[topic];
    json::object joins;
    json::object leaves;
    const auto add_to = [](json::object& diff, const std::string& key, const json::object& meta) {
      auto& entry = diff[key];
      if (!entry.is_object()) entry = json::object{{"metas", json::array{}}};
      entry.as_object()["metas"].as_array().push_back(meta);
    };
    std::erase_if(channel.presences, [&](const Presence& held) {
      if (held.origin != origin) return false;
      const auto ref = ref_of(held.meta);
      const bool kept = std::any_of(list.begin(), list.end(), [&](const PeerPresence* p) {
        return p->session == held.session && ref_of(p->meta) == ref;
      });
      if (kept) return false;
      add_to(leaves, held.key, held.meta);
      return true;
    });
    for (const auto* presence : list) {
      const auto ref = ref_of(presence->meta);
      const bool held = std::any_of(channel.presences.begin(), channel.presences.end(), [&](const Presence& p) {
        return p.origin == origin && p.session == presence->session && ref_of(p.meta) == ref;
      });
      if (held) continue;
      channel.presences.push_back({origin, presence->session, presence->key, presence->meta});
      add_to(joins, presence->key, presence->meta);
    }
    fan_out_diff(topic, channel, std::move(joins), std::move(leaves));
    if (channel.subscriptions.empty() && channel.presences.empty()) channels_.erase(topic);
  }
}

// An empty list makes every presence of that origin leave, on every topic.
void Hub::drop_instance(const std::string& origin) { replace_presences(origin, {}); }

void Hub::publish_state() {
  std::lock_guard lock{mutex_};
  if (!relay_) return;
  PeerMessage state{.kind = PeerMessage::Kind::state};
  for (const auto& [topic, channel] : channels_) {
    for (const auto& presence : channel.presences) {
      // Only presences with an empty origin, held by this instance, are sent, so instances never
      // republish each other's presences.
      if (presence.origin.empty()) state.presences.push_back({topic, presence.session, presence.key, presence.meta});
    }
  }
  relay_->publish(std::move(state));
}

}  // namespace veridraft::realtime
