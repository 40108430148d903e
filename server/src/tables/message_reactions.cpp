/*
 * Defines message reactions. A reader of the channel may react to a message that sits in that same
 * channel and has no deleted_at. check_reaction vets each row before insert, and user_id is taken
 * from the caller rather than from the client.
 */
#include "domain/chat/channel_access.hpp"
#include "domain/chat/chat_rows.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// One user's reaction to a message, one of the picker's ten; a second identical one is a
// duplicate key (23505). Taken back by the user only.
schema::Table message_reactions() {
  // The unique key on message_id, user_id and emoji lets one user add several different emoji to a
  // message, but each emoji only once.
  return {
      "message_reactions",
      {column("id", T::uuid, Fill::new_uuid), column("message_id", T::uuid, Fill::client, true),
       column("channel_id", T::uuid, Fill::client, true), column("project_id", T::uuid, Fill::client, true),
       column("user_id", T::uuid, Fill::caller), column("emoji", T::text, Fill::client, true),
       column("created_at", T::timestamp, Fill::created_now)},
      {{"uq_message_reactions_user", {"message_id", "user_id", "emoji"}}},
      {.select = domain::channel_readable("message_reactions.channel_id", "message_reactions.project_id"),
       .insert = domain::channel_readable("message_reactions.channel_id", "message_reactions.project_id") +
                 " AND EXISTS (SELECT 1 FROM messages m WHERE m.id = message_reactions.message_id AND m.channel_id = "
                 "message_reactions.channel_id AND m.deleted_at IS NULL)",
       .update = "",
       .remove = "message_reactions.user_id = :uid"},
      {},
      {.before_insert =
           [](db::Connection&, const api::Caller&, const api::Keys&, std::vector<boost::json::object>& rows) {
             // Every row in the batch passes through check_reaction before the insert. The rows
             // are taken as const, so nothing in them is changed.
             for (const auto& row : rows) domain::check_reaction(row);
             return schema::Revealed{};
           }},
  };
}

}  // namespace veridraft::tables
