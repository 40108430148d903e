/*
 * Dispatches each client message of a socket to joining, leaving, broadcasting, presence or token
 * handling, all of which share channels_ under mutex_. A join checks the topic prefix, may rebind
 * the socket's identity from a token, asks topic_refusal, and parses row-change bindings. It then
 * records the subscription and snapshots presences under the lock, before sending the reply,
 * presence_state and system frames. Leaving removes the subscription and its local presences,
 * tells the remaining subscribers and peers, and erases channels left empty. disconnected, end_all
 * and recheck_topics collect topics under the lock and then call leave for each topic, because
 * leave takes the non-recursive lock itself.
 */
#include "realtime/hub.hpp"

#include <spdlog/spdlog.h>
#include <boost/json.hpp>

#include <stdexcept>

#include "api/api_error.hpp"
#include "crypto/tokens.hpp"
#include "realtime/hub_messages.hpp"
#include "realtime/topic_access.hpp"

// The hub's channels: joining (with the topic's access check), leaving, broadcast fan-out and the
// socket's access token. Presence, row changes and replication live beside it in hub_*.cpp.
namespace veridraft::realtime {
namespace json = boost::json;
using namespace detail;

namespace {

// The caller's identity from a token, against the apikey the socket was opened with; a token of an
// ended session is refused like an expired one.
api::Caller identify(const api::ServiceContext& context, const std::string& apikey, std::string_view token) {
  // The apikey and token are wrapped in a bare GET request so the same api::identify that judges
  // HTTP requests judges the socket; an empty token means the apikey alone identifies the caller.
  http::Request shell{http::Verb::get, "/", 11};
  shell.set("apikey", apikey);
  if (!token.empty()) shell.set(http::Field::authorization, "Bearer " + std::string{token});
  try {
    return api::identify(shell, context);
  } catch (const db::DbError&) {
    throw api::ApiError(http::Status::service_unavailable, "503", "The session could not be checked: try again");
  }
}

}  // namespace

// The ref prefix is eight characters of a random UUID plus a dash, so the phx_ref values this
// instance numbers 1, 2, 3 and so on differ from those another instance numbers the same way.
Hub::Hub(api::ServiceContext& context, boost::asio::any_io_executor executor)
    : context_(context),
      executor_(std::move(executor)),
      presence_ref_prefix_(crypto::random_uuid().substr(0, 8) + "-") {}

// The "phoenix" topic carries only heartbeats: each one is answered ok, and then the stored token
// is checked again, so an ended or expired session is noticed at the next heartbeat. Unknown
// events on any topic get no reply.
void Hub::handle(const std::shared_ptr<Session>& session, Message&& message) {
  if (message.topic == "phoenix") {
    if (message.event == "heartbeat") {
      reply(*session, message, "ok", {});
      check_token(session);
    }
    return;
  }
  if (message.event == "phx_join") return join(session, message);
  if (message.event == "phx_leave") {
    leave(*session, message.topic, false);
    reply(*session, message, "ok", {});
    return;
  }
  if (message.event == "access_token") {
    const auto* token = field(message.payload, "access_token");
    // A missing or non-string access_token is ignored without a reply.
    if (token && token->is_string()) access_token(session, token->as_string());
    return;
  }
  if (message.event == "broadcast") return broadcast(session, message);
  if (message.event == "presence") return presence(session, message);
}

void Hub::join(const std::shared_ptr<Session>& session, const Message& message) {
  const auto refuse = [&](std::string reason) {
    reply(*session, message, "error", json::object{{"reason", std::move(reason)}});
  };
  if (!message.topic.starts_with(kTopicPrefix)) return refuse("Topic must start with realtime:");
  // A token in the join replaces the socket's identity before the topic is checked, so the refusal
  // below judges the new caller. An invalid token refuses the join and leaves the earlier identity
  // in place.
  if (const auto* token = field(message.payload, "access_token"); token && token->is_string()) {
    try {
      session->set_identity(identify(context_, session->apikey(), token->as_string()), std::string{token->as_string()});
    } catch (const api::ApiError& error) {
      return refuse(error.what());
    }
  }
  // The topic without "realtime:" is what topic_refusal and speaks_as_caller judge; the full topic
  // stays the key of channels_.
  const std::string name = message.topic.substr(kTopicPrefix.size());
  if (auto refusal = topic_refusal(context_.database, session->caller(), name); !refusal.empty()) {
    return refuse(std::move(refusal));
  }
  // A null value stands in for an absent config or postgres_changes, and parse_bindings reads null
  // as no bindings rather than an error.
  const json::value empty;
  const auto* config = field(message.payload, "config");
  const json::value& settings = config ? *config : empty;
  std::vector<Binding> bindings;
  try {
    const auto* list = field(settings, "postgres_changes");
    bindings = parse_bindings(list ? *list : empty);
  } catch (const std::invalid_argument& error) {
    return refuse(error.what());
  }
  std::string key;
  if (const auto* wanted = field(settings, "presence"); wanted) {
    if (const auto* given = field(*wanted, "key")) key = text_of(*given);
  }
  // Without a configured key each socket is its own presence.
  if (key.empty()) key = crypto::random_uuid();
  // On topics where speaks_as_caller holds, the key is forced to the caller's user id whatever the
  // client asked for, so a presence there always names its real user.
  if (speaks_as_caller(name)) key = session->caller().user_id;

  json::array granted;
  json::object state;
  {
    std::lock_guard lock{mutex_};
    for (auto& binding : bindings) {
      // Binding ids come from one hub-wide counter under the lock, so they are unique across all
      // channels. The granted list returns them so the client can match later postgres_changes
      // messages, which carry these ids.
      binding.id = next_binding_++;
      granted.push_back(
          json::object{{"id", binding.id},
                       {"event", binding.event},
                       {"schema", "public"},
                       {"table", binding.table},
                       {"filter", binding.filter.empty() ? json::value(nullptr) : json::value(binding.filter)}});
    }
    // operator[] creates the channel on the first join of a topic.
    auto& channel = channels_[message.topic];
    // A rejoin replaces the socket's earlier subscription to the topic.
    std::erase_if(channel.subscriptions, [&](const Subscription& s) { return s.session->id() == session->id(); });
    channel.subscriptions.push_back(
        {session, text_of(message.join_ref), flag(settings, {"broadcast", "self"}), key, std::move(bindings)});
    // The presence snapshot is taken under the same lock that adds the subscription, so any
    // presence tracked afterwards reaches this socket as a presence_diff and none falls between
    // the two. Entries are grouped per key, each holding a metas list.
    for (const auto& presence : channel.presences) {
      auto& entry = state[presence.key];
      if (!entry.is_object()) entry = json::object{{"metas", json::array{}}};
      entry.as_object()["metas"].as_array().push_back(presence.meta);
    }
  }
  // The frames are sent after the lock is released, in this order: the join reply, then
  // presence_state, then the system status.
  reply(*session, message, "ok", json::object{{"postgres_changes", std::move(granted)}});
  session->send(Message{message.join_ref, nullptr, message.topic, "presence_state", std::move(state)});
  session->send(Message{
      message.join_ref, nullptr, message.topic, "system",
      json::object{
          {"status", "ok"}, {"message", "Subscribed to the channel"}, {"extension", "system"}, {"channel", name}}});
  spdlog::debug("[realtime] joined {} (key {})", name, key);
}

// frames holds at most one encoded frame per wire version (index 1 for v2, 0 otherwise). Each is
// encoded the first time a subscriber of that version needs it and is then shared by every other
// subscriber of that version. Callers pass 0 as skip when no sender is to be left out.
void Hub::fan_out(const Channel& channel, const Message& message, std::uint64_t skip) {
  Session::Frame frames[2];
  for (const auto& subscription : channel.subscriptions) {
    if (subscription.session->id() == skip) continue;
    auto& frame = frames[subscription.session->vsn() == Vsn::v2 ? 1 : 0];
    if (!frame) frame = std::make_shared<const std::string>(encode(message, subscription.session->vsn()));
    subscription.session->send(frame);
  }
}

// The subscription's join_ref and a shared_ptr to its socket are captured as it is erased, so
// phx_close can still be sent afterwards with the join's ref. A null owner means the socket was
// not subscribed, and nothing changes.
void Hub::leave(const Session& session, const std::string& topic, bool notify_client) {
  std::lock_guard lock{mutex_};
  const auto found = channels_.find(topic);
  if (found == channels_.end()) return;
  auto& channel = found->second;
  std::string join_ref;
  std::shared_ptr<Session> owner;
  std::erase_if(channel.subscriptions, [&](const Subscription& s) {
    if (s.session->id() != session.id()) return false;
    join_ref = s.join_ref;
    owner = s.session;
    return true;
  });
  if (!owner) return;
  // The presence leave is diffed to the remaining subscribers, and an untrack is published to
  // peers, only when the socket actually held a presence here.
  auto leaves = drop_presences(channel, {}, session.id());
  if (!leaves.empty()) {
    fan_out_diff(topic, channel, {}, std::move(leaves));
    publish_locked({.kind = PeerMessage::Kind::untrack, .topic = topic, .session = session.id()});
  }
  // Both join_ref and ref of phx_close carry the join's ref; an empty ref becomes JSON null.
  if (notify_client) owner->send(Message{as_ref(join_ref), as_ref(join_ref), topic, "phx_close", json::object{}});
  // A channel with no subscribers can survive because of presences held by other instances, so a
  // later joiner still receives them.
  if (channel.subscriptions.empty() && channel.presences.empty()) channels_.erase(found);
}

std::size_t Hub::channel_count() {
  const std::lock_guard lock{mutex_};
  return channels_.size();
}

// Topics are collected under the lock and left afterwards without notifying the socket, which is
// already gone. leave locks mutex_ itself, and std::mutex may not be locked twice by one thread.
void Hub::disconnected(const Session& session) {
  std::vector<std::string> topics;
  {
    std::lock_guard lock{mutex_};
    for (const auto& [topic, channel] : channels_) {
      for (const auto& s : channel.subscriptions) {
        if (s.session->id() == session.id()) topics.push_back(topic);
      }
    }
  }
  for (const auto& topic : topics) leave(session, topic, false);
}

// Like disconnected, except notify_client is true, so the still-open socket gets a phx_close for
// every channel it loses.
void Hub::end_all(const Session& session, std::string_view reason) {
  spdlog::info("[realtime] ending a socket's channels: {}", reason);
  std::vector<std::string> topics;
  {
    std::lock_guard lock{mutex_};
    for (const auto& [topic, channel] : channels_) {
      for (const auto& s : channel.subscriptions) {
        if (s.session->id() == session.id()) topics.push_back(topic);
      }
    }
  }
  for (const auto& topic : topics) leave(session, topic, true);
}

// The socket and topic pairs are copied under the lock, and the database is then asked without
// holding it, so slow queries do not block the other hub calls.
void Hub::recheck_topics() {
  std::vector<std::pair<std::shared_ptr<Session>, std::string>> joined;
  {
    std::lock_guard lock{mutex_};
    for (const auto& [topic, channel] : channels_) {
      for (const auto& s : channel.subscriptions) joined.emplace_back(s.session, topic);
    }
  }
  if (joined.empty()) return;
  // A refusal below may also mean the database did not answer: closing every channel for that
  // would be wrong, so ask only when it answers.
  context_.database.transaction([](db::Connection& connection) { connection.exec("SELECT 1"); }, false);
  for (const auto& [session, topic] : joined) {
    // Every stored topic passed the prefix check in join, so dropping the prefix's length is
    // exact.
    const std::string_view name = std::string_view{topic}.substr(kTopicPrefix.size());
    const auto refusal = topic_refusal(context_.database, session->caller(), name);
    if (refusal.empty()) continue;
    spdlog::info("[realtime] closing a channel its socket may no longer read: {}", refusal);
    leave(*session, topic, true);
  }
}

// The lock is held through fan_out and publish_locked, so local subscribers and the relay see
// broadcasts in the same order as the other events of the hub.
void Hub::broadcast(const std::shared_ptr<Session>& session, const Message& message) {
  std::lock_guard lock{mutex_};
  const auto found = channels_.find(message.topic);
  const Subscription* sender = nullptr;
  if (found != channels_.end()) {
    for (const auto& s : found->second.subscriptions) {
      if (s.session->id() == session->id()) sender = &s;
    }
  }
  // Only members of the channel may speak in it.
  if (!sender) {
    // The error is replied only when the message has a ref; a broadcast sent without a ref is
    // dropped without a reply.
    if (!message.ref.is_null())
      reply(*session, message, "error", json::object{{"reason", "Not joined to this channel"}});
    return;
  }
  // The payload is copied so that the sender's id can be written into it without changing the
  // received message.
  json::value payload = message.payload;
  if (speaks_as_caller(std::string_view{message.topic}.substr(kTopicPrefix.size()))) {
    // {type, event, payload}: the inner payload names the sender.
    auto* outer = payload.if_object();
    auto* inner = outer ? outer->if_contains("payload") : nullptr;
    if (!inner || !inner->is_object()) {
      if (!message.ref.is_null()) reply(*session, message, "error", json::object{{"reason", "Malformed broadcast"}});
      return;
    }
    // This overwrites any userId the client wrote itself, so a broadcast on such a topic always
    // names the socket's real user.
    inner->as_object()["userId"] = session->caller().user_id;
  }
  // With self set, skip is 0 and the sender receives its own broadcast; otherwise the sender's id
  // is skipped.
  fan_out(found->second, Message{nullptr, nullptr, message.topic, "broadcast", payload},
          sender->self ? 0 : session->id());
  // Peers receive the payload with the userId already written in, so they fan it out unchanged.
  publish_locked({.kind = PeerMessage::Kind::broadcast, .topic = message.topic, .payload = std::move(payload)});
  if (!message.ref.is_null()) reply(*session, message, "ok", {});
}

// A refused token drops the socket to its apikey-only identity and closes every channel with
// phx_close. A valid token naming another user id also closes every channel, because the joins
// were granted to the earlier user. A token for the same user keeps the channels.
void Hub::access_token(const std::shared_ptr<Session>& session, std::string_view token) {
  const auto before = session->caller();
  try {
    session->set_identity(identify(context_, session->apikey(), token), std::string{token});
  } catch (const api::ApiError& error) {
    session->set_identity(identify(context_, session->apikey(), {}), {});
    end_all(*session, error.what());
    return;
  }
  if (session->caller().user_id != before.user_id) end_all(*session, "the access token names another user");
}

// Re-validates the stored token without replacing the identity on success. Sockets that never sent
// a token are not checked. A failure ends the channels the same way as a refused access_token
// message.
void Hub::check_token(const std::shared_ptr<Session>& session) {
  const auto token = session->token();
  if (token.empty()) return;
  try {
    identify(context_, session->apikey(), token);
  } catch (const api::ApiError& error) {
    session->set_identity(identify(context_, session->apikey(), {}), {});
    end_all(*session, error.what());
  }
}

}  // namespace veridraft::realtime
