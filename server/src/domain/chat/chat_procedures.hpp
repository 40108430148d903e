#pragma once

#include "rpc/registry.hpp"

namespace veridraft::domain {

// create_or_get_dm(p_peer, p_project) → the direct-message channel of the caller and the peer in
// that project (both active members), made on first use; the same id for both sides.
// mark_channel_read(p_channel) → null; the caller's read mark of a channel they may read is now.
// channel_unread_counts(p_project) → [{channel_id, unread}] for the caller's readable, unarchived
// channels with messages by others after the caller's read mark (all of them without a mark).
// send_channel_message(p_channel, p_body, p_location?) → the message id; the message and its
// drawing location ({sheet_id, page_index, pin_x, pin_y, label?}, a sheet of the channel's
// project) are written together or not at all.
void register_chat_procedures(rpc::Registry& registry);

}  // namespace veridraft::domain
