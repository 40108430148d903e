/*
 * Defines the table of drawing locations attached to chat messages. A row is readable by whoever
 * passes channel_readable for the row's channel and project.
 */
#include "domain/chat/channel_access.hpp"
#include "tables/tables.hpp"

namespace veridraft::tables {
using schema::column;
using schema::Fill;
using T = schema::ColumnType;

// The drawing location a message carries; written only with its message by send_channel_message.
schema::Table message_drawing_refs() {
  // pin_x and pin_y must come from the client. chain_id, sheet_id, page_index and label are
  // optional, so a reference can carry a bare pin position. Insert, update and remove are given as
  // empty strings.
  return {
      "message_drawing_refs",
      {column("id", T::uuid, Fill::new_uuid), column("message_id", T::uuid, Fill::client, true),
       column("channel_id", T::uuid, Fill::client, true), column("project_id", T::uuid, Fill::client, true),
       column("chain_id", T::uuid), column("sheet_id", T::uuid), column("page_index", T::integer),
       column("pin_x", T::real, Fill::client, true), column("pin_y", T::real, Fill::client, true),
       column("label", T::text), column("created_at", T::timestamp, Fill::created_now)},
      {},
      {.select = domain::channel_readable("message_drawing_refs.channel_id", "message_drawing_refs.project_id"),
       .insert = "",
       .update = "",
       .remove = ""},
      {},
      {},
  };
}

}  // namespace veridraft::tables
