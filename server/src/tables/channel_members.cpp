#include "access/capabilities.hpp"
#include "domain/chat/channel_access.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using access::Capability;
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// Who belongs to a private channel or direct message, and each user's read mark. A member of a
// private channel with the upload right adds other active project members; anyone may leave.
// Read marks move through mark_channel_read only.
schema::Table channel_members() {
  return {
      "channel_members",
      {column("id", T::uuid, Fill::new_uuid), column("channel_id", T::uuid, Fill::client, true),
       column("project_id", T::uuid, Fill::client, true), column("user_id", T::uuid, Fill::client, true),
       column("last_read_at", T::timestamp, Fill::server), column("created_at", T::timestamp, Fill::created_now)},
      {{"uq_channel_members_user", {"channel_id", "user_id"}}},
      {.select = domain::channel_readable("channel_members.channel_id", "channel_members.project_id"),
       .insert = access::member_may("channel_members.project_id", Capability::uploadSheets) +
                 " AND EXISTS (SELECT 1 FROM channels c WHERE c.id = channel_members.channel_id AND c.project_id = "
                 "channel_members.project_id AND c.kind = 'private' AND NOT c.is_dm AND EXISTS (SELECT 1 FROM "
                 "channel_members own WHERE own.channel_id = c.id AND own.user_id = :uid)) AND EXISTS (SELECT 1 FROM "
                 "project_members m WHERE m.project_id = channel_members.project_id AND m.user_id = "
                 "channel_members.user_id AND m.status = 'active')",
       .update = "",
       .remove = "channel_members.user_id = :uid"},
      {},
      {},
  };
}

}  // namespace veridraft::tables
