#pragma once

#include <string_view>

#include "api/caller.hpp"
#include "db/connection.hpp"

namespace veridraft::storage {

// `add`: read, and create new objects, never replacing or removing one.
enum class Access { none, read, add, write };

// What the caller may do with objects under a path whose first segment is a project id: roles
// that may view the project read, roles that may upload sheets write (and remove), members who
// add item photos and RFI files add new objects to the folder of a record of that project
// (storage/object_access.cpp), the operator key does everything. Paths outside any
// project (such as the upload quarantine) are the server's own. Throws db::DbError.
Access access_to(db::Connection& connection, const api::Caller& caller, std::string_view path);

}  // namespace veridraft::storage
