#pragma once

#include <boost/json/object.hpp>

#include <map>
#include <string>
#include <vector>

#include "api/caller.hpp"
#include "api/change_listener.hpp"
#include "db/connection.hpp"
#include "schema/catalog.hpp"

namespace veridraft::rest {

// Values a write shows once in its answer and never stores (a new invitation's link token),
// by row id.
struct Revealed {
  std::string column;
  std::map<std::string, std::string> by_id;
};

// Table-specific steps of REST writes, run inside the write's transaction. They throw
// api::ApiError to refuse the whole write.
// Before an insert or upsert: fills server values and may drop rows (stale markup writes).
Revealed before_insert(db::Connection& connection, const api::Caller& caller, const api::Keys& keys,
                       const schema::Table& table, std::vector<boost::json::object>& rows);
// Before an update with this body runs.
void before_update(const schema::Table& table, const boost::json::object& body);
// After rows were inserted or updated (ids of the rows written; an update's body). Returns the row
// changes it made to other tables, for realtime subscribers.
std::vector<api::RowChange> after_write(db::Connection& connection, const api::Caller& caller, const schema::Table& table,
                                        const std::vector<std::string>& ids, bool inserted,
                                        const boost::json::object* update_body = nullptr);
// Before the rows (ids) are deleted.
void before_delete(db::Connection& connection, const schema::Table& table, const std::vector<std::string>& ids);

}  // namespace veridraft::rest
