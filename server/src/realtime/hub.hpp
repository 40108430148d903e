#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/json/object.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "api/change_listener.hpp"
#include "api/service_context.hpp"
#include "realtime/peer_message.hpp"
#include "realtime/session.hpp"
#include "realtime/wire.hpp"

namespace veridraft::realtime {

// Where the hub tells the other instances sharing the database what happened on this one. Called
// with the hub's lock held, in the order the events happened: it must only queue.
class PeerRelay {
 public:
  virtual ~PeerRelay() = default;
  virtual void publish(PeerMessage message) = 0;
};

// The channels of this server: who joined which topic, their presence, broadcast fan-out and
// row-change delivery. Thread-safe; sessions call in from their strands, write paths through
// on_change after commit. Defined by concern: hub.cpp (channels, broadcast, tokens),
// hub_presence.cpp, hub_row_changes.cpp and hub_replication.cpp (other instances).
class Hub : public api::ChangeListener {
 public:
  Hub(api::ServiceContext& context, boost::asio::any_io_executor executor);

  void handle(const std::shared_ptr<Session>& session, Message&& message);
  void disconnected(const Session& session);
  void on_change(const api::RowChange& change) override;

  // With several instances: where local events go (set before serving; null on a single one).
  void set_relay(PeerRelay* relay) { relay_ = relay; }
  // Channels with at least one subscriber or presence (metrics).
  std::size_t channel_count();
  // Fans an event of another instance out to the local subscribers, as if it happened here.
  void apply(const PeerMessage& message);
  // Drops every presence another instance held (it stopped or stopped answering).
  void drop_instance(const std::string& origin);
  // Publishes every local presence, for an instance that (re)joined.
  void publish_state();

  // A row-change subscription of one channel, as joined.
  struct Binding {
    int id = 0;
    std::string event;  // INSERT | UPDATE | DELETE | *
    std::string table;
    std::string filter;  // as given, "col=eq.value" or empty
    std::string filter_column;
    std::string filter_value;
  };

 private:
  struct Subscription {
    std::shared_ptr<Session> session;
    std::string join_ref;
    bool self = false;
    std::string presence_key;
    std::vector<Binding> bindings;
  };
  struct Presence {
    std::string origin;  // the instance holding the socket; empty for this one
    std::uint64_t session = 0;
    std::string key;
    boost::json::object meta;  // with phx_ref
  };
  struct Channel {
    std::vector<Subscription> subscriptions;
    std::vector<Presence> presences;
  };

  void join(const std::shared_ptr<Session>& session, const Message& message);
  void leave(const Session& session, const std::string& topic, bool notify_client);
  void broadcast(const std::shared_ptr<Session>& session, const Message& message);
  void presence(const std::shared_ptr<Session>& session, const Message& message);
  void access_token(const std::shared_ptr<Session>& session, std::string_view token);
  void check_token(const std::shared_ptr<Session>& session);
  void end_all(const Session& session, std::string_view reason);
  // Asks again whether every joined socket may still read its channel's topic, and closes the
  // channels it no longer may (a member removed from a project leaves its channels at once).
  void recheck_topics();
  void schedule_delivery(const api::RowChange& change);
  void deliver(const api::RowChange& change);
  // Replaces the presences of another instance with the given ones, telling local subscribers
  // the difference.
  void replace_presences(const std::string& origin, const std::vector<PeerPresence>& presences);
  void publish_locked(PeerMessage message);

  // Sends to every subscriber of the channel but `skip`; called with mutex_ held.
  void fan_out(const Channel& channel, const Message& message, std::uint64_t skip);
  // Removes the presences of a socket (of `origin`, empty for this instance) from the channel;
  // returns them as a presence_diff payload of leaves, empty when there were none. Called with
  // mutex_ held.
  boost::json::object drop_presences(Channel& channel, const std::string& origin, std::uint64_t session);
  void fan_out_diff(const std::string& topic, const Channel& channel, boost::json::object joins,
                    boost::json::object leaves);

  api::ServiceContext& context_;
  boost::asio::any_io_executor executor_;
  std::mutex mutex_;
  std::unordered_map<std::string, Channel> channels_;
  int next_binding_ = 1;
  // Presence refs must not collide with another instance's.
  std::string presence_ref_prefix_;
  std::uint64_t next_presence_ref_ = 1;
  PeerRelay* relay_ = nullptr;
};

// Parses a join's "postgres_changes" list; throws std::invalid_argument with the refusal.
std::vector<Hub::Binding> parse_bindings(const boost::json::value& list);

}  // namespace veridraft::realtime
