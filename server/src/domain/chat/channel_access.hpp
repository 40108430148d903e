#pragma once

#include <string>
#include <string_view>

#include "api/caller.hpp"
#include "db/connection.hpp"

// Who may read and write a chat channel. Public channels are open to every member of the project;
// private channels and direct messages only to their channel members; archived channels take no
// new messages. The same rules serve REST, the procedures and realtime delivery.
namespace veridraft::domain {

// SQL predicate (":uid" bound to the caller): the caller may read the channel whose id is in
// channel_column and whose project is in project_column.
std::string channel_readable(std::string_view channel_column, std::string_view project_column);

// channel_readable, and the channel is not archived.
std::string channel_writable(std::string_view channel_column, std::string_view project_column);

// The channel's project when the caller may read it; otherwise refuses (403) with the message a
// user sees. With `for_writing`, an archived channel is refused too.
std::string require_channel(db::Connection& connection, const api::Caller& caller, const std::string& channel_id,
                            bool for_writing);

}  // namespace veridraft::domain
