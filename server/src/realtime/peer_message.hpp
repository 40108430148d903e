#pragma once

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/change_listener.hpp"

namespace veridraft::realtime {

// One presence held by a socket of some instance, as instances exchange it.
struct PeerPresence {
  std::string topic;
  std::uint64_t session = 0;  // the socket's id on its own instance
  std::string key;
  boost::json::object meta;  // with phx_ref
};

// What one server instance tells the others sharing its database.
struct PeerMessage {
  enum class Kind {
    broadcast,  // topic, payload: a broadcast to fan out to local subscribers
    track,      // topic, session, key, meta: a socket's presence (replaces its earlier one)
    untrack,    // topic, session: a socket's presence is gone (untrack, leave or disconnect)
    state,      // presences: every presence of the origin, in answer to a sync
    sync,       // a (re)connected instance asks the others for their presences
    alive,      // the origin still runs
    bye,        // the origin stops: its presences are gone
    change,     // change: committed row changes to deliver to local subscribers
  };
  Kind kind = Kind::alive;
  std::string origin{};   // the sending instance's id
  std::uint64_t seq = 0;  // rising per origin; also keeps equal payloads of one transaction distinct
  std::string topic{};
  std::uint64_t session = 0;
  std::string key{};
  boost::json::value payload{};  // broadcast payload, or the tracked meta
  std::vector<PeerPresence> presences{};
  api::RowChange change{};
};

std::string encode(const PeerMessage& message);
// Nullopt when the text is not a message of this form.
std::optional<PeerMessage> decode_peer_message(std::string_view text);

// NOTIFY payloads must stay under 8000 bytes. A longer message goes as consecutive pieces of one
// transaction, each "#<origin> <seq> <index>/<count>\n" followed by a slice of the text cut on a
// UTF-8 character boundary.
constexpr std::size_t kMaxNotifyBytes = 7900;
std::vector<std::string> split_for_notify(const std::string& text, std::string_view origin, std::uint64_t seq,
                                          std::size_t limit = kMaxNotifyBytes);

// Puts pieces back together. add() returns the whole text once its last piece arrives (or at
// once for an unsplit message); a piece out of order drops that origin's partial message. Not
// thread-safe.
class PieceAssembler {
 public:
  std::optional<std::string> add(std::string_view notification);

 private:
  struct Partial {
    std::uint64_t seq = 0;
    std::size_t next = 0;
    std::size_t count = 0;
    std::string text;
  };
  std::map<std::string, Partial, std::less<>> partials_;
};

}  // namespace veridraft::realtime
