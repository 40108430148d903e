#pragma once

#include <boost/json/object.hpp>

#include <vector>

#include "api/caller.hpp"
#include "db/connection.hpp"

namespace veridraft::domain {

// An author's autosave sends their whole list of markups. A row that another member (the
// project owner deleting or editing it, a reviewer setting its review) changed after the
// author's copy was made must not come back or be overwritten by that stale copy. When another
// member changes a row, it keeps author_version_at: the author's own updatedAt stamp of the row
// at that moment (the author's clock, so no clocks are compared across machines). An incoming
// record whose updatedAt is not later than that is dropped from the write; a later one is a new
// edit by the author and wins. The author's own deletes never block: undoing one revives the
// row. Returns how many records were dropped.
std::size_t drop_stale_markup_writes(db::Connection& connection, const api::Caller& caller,
                                     std::vector<boost::json::object>& rows);

// True when a record stamped record_updated_at is not newer than the author's version that
// another member changed (author_version_at); without that stamp, the server time of the other
// member's change (foreign_edit_at) is the reference.
bool is_stale_write(std::string_view record_updated_at, std::string_view author_version_at,
                    std::string_view foreign_edit_at);

// Records, before another member changes the rows, the author's version they change.
void mark_foreign_change(db::Connection& connection, const std::vector<std::string>& ids);
// After the author's own successful write of the rows, they are the author's again.
void clear_foreign_change(db::Connection& connection, const api::Caller& caller, const std::vector<std::string>& ids);

// The updatedAt stamp of a record (text, or milliseconds as text), or empty.
std::string record_updated_at(const boost::json::value& payload);

}  // namespace veridraft::domain
