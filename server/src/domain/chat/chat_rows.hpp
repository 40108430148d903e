#pragma once

#include <boost/json/object.hpp>

#include <string>
#include <vector>

#include "api/caller.hpp"
#include "api/change_listener.hpp"
#include "db/connection.hpp"

// Checks and follow-ups of chat rows written through REST (the procedures share them).
namespace veridraft::domain {

inline constexpr std::size_t kMaxChannelNameChars = 40;
inline constexpr std::size_t kMaxMessageBytes = 8000;

// A new channel: the name trimmed, 1–40 characters; kind "public" or "private". Refuses (400)
// with the user's message otherwise. Rewrites the row's name to the trimmed one.
void check_new_channel(boost::json::object& row);
// The creator of a private channel becomes its first member.
void add_channel_creators(db::Connection& connection, const api::Caller& caller, const std::vector<std::string>& ids);
// Only the archive mark and the topic of a channel change through REST.
void check_channel_update(const boost::json::object& body);

// The trimmed body; refuses a body longer than kMaxMessageBytes, and a blank one unless
// `may_be_empty` (a message that carries a drawing location).
std::string checked_message_body(const std::string& body, bool may_be_empty);
// A new message row through REST: its body must hold text.
void check_new_message(boost::json::object& row);
// Only the body (an edit) and the soft-delete mark of a message change through REST.
void check_message_update(const boost::json::object& body);
// After messages were written: edits are marked; new ones notify the users they mention and, in
// a direct message, the peer. Appends the notification inserts to `changes`.
void after_messages_written(db::Connection& connection, const api::Caller& caller, const std::vector<std::string>& ids,
                            bool inserted, const boost::json::object* update_body,
                            std::vector<api::RowChange>& changes);

// The ten reactions the picker offers; anything else is refused.
void check_reaction(const boost::json::object& row);

// The default channel of each new project.
void add_default_channels(db::Connection& connection, const std::vector<std::string>& project_ids);

}  // namespace veridraft::domain
