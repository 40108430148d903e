#include "domain/chat/channel_access.hpp"
#include "domain/chat/chat_rows.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// Chat messages: written into channels the author may write to, edited and soft-deleted by their
// author only; mentions and direct messages notify. A message with a drawing location comes from
// send_channel_message, in one transaction with its location.
schema::Table messages() {
  return {
      "messages",
      {column("id", T::uuid, Fill::new_uuid), column("channel_id", T::uuid, Fill::client, true),
       column("project_id", T::uuid, Fill::client, true), column("author", T::uuid, Fill::caller),
       column("body", T::text, Fill::client, true), column("created_at", T::timestamp, Fill::created_now),
       column("edited_at", T::timestamp, Fill::server), column("deleted_at", T::timestamp)},
      {},
      {.select = domain::channel_readable("messages.channel_id", "messages.project_id"),
       .insert = domain::channel_writable("messages.channel_id", "messages.project_id"),
       .update = "messages.author = :uid AND " + domain::channel_readable("messages.channel_id", "messages.project_id"),
       .remove = ""},
      {},
      {.before_insert =
           [](db::Connection&, const api::Caller&, const api::Keys&, std::vector<boost::json::object>& rows) {
             for (auto& row : rows) domain::check_new_message(row);
             return schema::Revealed{};
           },
       .before_update = [](const boost::json::object& body) { domain::check_message_update(body); },
       .after_write =
           [](db::Connection& connection, const api::Caller& caller, const std::vector<std::string>& ids, bool inserted,
              const boost::json::object* update_body) {
             std::vector<api::RowChange> changes;
             domain::after_messages_written(connection, caller, ids, inserted, update_body, changes);
             return changes;
           }},
  };
}

}  // namespace veridraft::tables
