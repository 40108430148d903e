/*
 * Defines the channel table with hooks around its writes. Each row in an insert batch goes through
 * check_new_channel, and an update body goes through check_channel_update. After an insert, the
 * ids of the new channels go to add_channel_creators. Reads use channel_readable on the channel's
 * own id and project.
 */
#include "access/capabilities.hpp"
#include "domain/chat/channel_access.hpp"
#include "domain/chat/chat_rows.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using access::Capability;
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// Chat channels of a project. Members with the upload right open public and private channels and
// archive them (never the default one); direct messages come only from create_or_get_dm.
schema::Table channels() {
  // dm_key is set only by the server and is unique together with project_id. The update rule
  // excludes direct-message and default channels, and the remove rule is empty, so a channel is
  // ended by setting archived_at rather than by deleting the row.
  return {
      "channels",
      {column("id", T::uuid, Fill::new_uuid), column("project_id", T::uuid, Fill::client, true),
       column("name", T::text, Fill::client, true), column("topic", T::text), column("kind", T::text),
       column("is_default", T::boolean, Fill::client), column("is_dm", T::boolean, Fill::client),
       column("dm_key", T::text, Fill::server), column("archived_at", T::timestamp),
       column("created_by", T::uuid, Fill::caller), column("created_at", T::timestamp, Fill::created_now)},
      {{"uq_channels_dm", {"project_id", "dm_key"}}},
      {.select = domain::channel_readable("channels.id", "channels.project_id"),
       .insert = access::member_may("channels.project_id", Capability::uploadSheets),
       .update = access::member_may("channels.project_id", Capability::uploadSheets) +
                 " AND NOT channels.is_dm AND NOT channels.is_default",
       .remove = ""},
      {},
      {.before_insert =
           [](db::Connection&, const api::Caller&, const api::Keys&, std::vector<boost::json::object>& rows) {
             for (auto& row : rows) domain::check_new_channel(row);
             // An empty Revealed: channel inserts hand back no server-made secret.
             return schema::Revealed{};
           },
       .before_update = [](const boost::json::object& body) { domain::check_channel_update(body); },
       .after_write =
           [](db::Connection& connection, const api::Caller& caller, const std::vector<std::string>& ids, bool inserted,
              const boost::json::object*) {
             // Runs only on insert, so a rename or an archive adds no members. ids are the rows
             // just written by this request.
             if (inserted) domain::add_channel_creators(connection, caller, ids);
             // No extra row changes are reported to subscribers.
             return std::vector<api::RowChange>{};
           }},
  };
}

}  // namespace veridraft::tables
