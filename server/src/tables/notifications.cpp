#include "tables/tables.hpp"

namespace veridraft::tables {
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// Each user reads only their own notifications, over REST and realtime alike. Rows are written by
// the server's events and changed only through mark_notifications_read.
schema::Table notifications() {
  return {
      "notifications",
      {column("id", T::uuid, Fill::server), column("user_id", T::uuid, Fill::server),
       column("actor_id", T::uuid, Fill::server), column("kind", T::text, Fill::server),
       column("created_at", T::timestamp, Fill::server), column("read_at", T::timestamp, Fill::server),
       column("project_id", T::uuid, Fill::server), column("plan_sheet_id", T::uuid, Fill::server),
       column("sheet_id", T::uuid, Fill::server), column("issue_id", T::uuid, Fill::server),
       column("rfi_id", T::uuid, Fill::server), column("submittal_id", T::uuid, Fill::server),
       column("channel_id", T::uuid, Fill::server), column("message_id", T::uuid, Fill::server),
       column("plan_recipient_id", T::text, Fill::server), column("plan_subject", T::text, Fill::server),
       column("plan_body", T::text, Fill::server), column("mailed_at", T::timestamp, Fill::server)},
      {},
      {.select = "notifications.user_id = :uid", .owner_column = "user_id", .insert = "", .update = "", .remove = ""},
      {},
      {},
  };
}

}  // namespace veridraft::tables
