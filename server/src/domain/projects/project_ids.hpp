#pragma once

#include <boost/json/object.hpp>

#include <vector>

#include "db/connection.hpp"

namespace veridraft::domain {

// Clients may choose a new project's id. An id whose deleted project still has files (stored, or
// queued for the removal sweep) is refused: its new owner would read them, and the sweep would
// later remove the new project's own files. Throws ApiError 409 (23505) naming the reason. An id
// of a project that exists is left alone (an upsert updates it).
void refuse_reused_project_ids(db::Connection& connection, const std::vector<boost::json::object>& rows);

}  // namespace veridraft::domain
