#pragma once

#include <boost/json/object.hpp>

#include <string_view>

#include "storage/object_catalog.hpp"

namespace veridraft::storage {

// An object as the storage protocol lists it (name, id, times, metadata), under the given name
// (the full path, or the part below a listed folder).
boost::json::object object_json(const ObjectInfo& object, std::string_view shown_name);
// A folder entry of a listing: only a name.
boost::json::object folder_json(std::string_view name);

}  // namespace veridraft::storage
