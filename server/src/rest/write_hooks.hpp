#pragma once

#include <boost/json/object.hpp>

#include <string>
#include <vector>

#include "api/caller.hpp"
#include "db/connection.hpp"
#include "schema/catalog.hpp"

namespace veridraft::rest {

// Table-specific steps of REST writes, run inside the write's transaction.
// Before an insert or upsert: fills server values and may drop rows (stale markup writes).
void before_insert(db::Connection& connection, const api::Caller& caller, const schema::Table& table,
                   std::vector<boost::json::object>& rows);
// After rows were inserted or updated (ids of the rows written).
void after_write(db::Connection& connection, const api::Caller& caller, const schema::Table& table,
                 const std::vector<std::string>& ids, bool inserted);

}  // namespace veridraft::rest
