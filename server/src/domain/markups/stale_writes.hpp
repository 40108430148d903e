#pragma once

#include <boost/json/object.hpp>

#include <vector>

#include "api/caller.hpp"
#include "db/connection.hpp"

namespace veridraft::domain {

// An author's autosave sends their whole list of markups. A row that another member (the
// project owner deleting or editing it, a reviewer setting its review) changed after the
// author's copy was made must not come back or be overwritten by that stale copy. The row keeps
// foreign_edit_at (server time of the other member's change); an incoming record whose
// updatedAt is not later than that is dropped from the write. The author's own deletes (deleted_by = author) never block: undoing
// one revives the row. Returns how many records were dropped.
std::size_t drop_stale_markup_writes(db::Connection& connection, const api::Caller& caller,
                                     std::vector<boost::json::object>& rows);

// True when a record stamped updated_at (client time) is older than another member's change.
bool is_stale_write(std::string_view record_updated_at, std::string_view foreign_edit_at);

}  // namespace veridraft::domain
