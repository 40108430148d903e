#pragma once

#include <string>
#include <string_view>

#include "api/caller.hpp"
#include "db/database.hpp"

namespace veridraft::realtime {

// Whether the caller may join the channel named `name` ("collab:sheet:<sheet>",
// "collab:markups:<sheet>", "collab:sheet-counts:<project>", "chat:project:<project>:<suffix>":
// whoever may read that sheet or project; "chat:messages:<channel>:<suffix>",
// "chat:reactions:<channel>:<suffix>": whoever may read the channel; "approval:lines:<sheet>:<suffix>":
// whoever may read that sheet).
// Returns the refusal the client sees, or an empty string when admitted. Unknown names are refused.
std::string topic_refusal(db::Database& database, const api::Caller& caller, std::string_view name);

// Whether messages on the channel speak for a member ("collab:sheet:<sheet>"): there the server
// keys presence by the caller's user id and writes that id as `userId` into presence entries and
// broadcast payloads, so no member can speak for another whatever the client sends.
bool speaks_as_caller(std::string_view name);

}  // namespace veridraft::realtime
