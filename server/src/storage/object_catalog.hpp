#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"

namespace veridraft::storage {

// The metadata row of one stored object (table storage_objects).
struct ObjectInfo {
  std::string id;
  std::string bucket;
  std::string name;
  std::string owner;  // user id of the uploader; empty for the server itself
  std::string content_type;
  std::string cache_control;  // "max-age=<seconds>"
  std::int64_t size = 0;
  std::string created_at;
  std::string updated_at;
};

// Row access for object metadata; callers hold the transaction. Throws db::DbError.
std::optional<ObjectInfo> find_object(db::Connection& connection, std::string_view bucket, std::string_view name);
// Inserts the row; with `replace`, a row of the same name is updated instead (keeping its id and
// created_at), without it that row makes the insert fail (23505).
void save_object(db::Connection& connection, const ObjectInfo& object, bool replace);
// Deletes the row; returns it when it existed.
std::optional<ObjectInfo> delete_object(db::Connection& connection, std::string_view bucket, std::string_view name);
// Every object whose name starts with `prefix` (a plain string, not a pattern).
std::vector<ObjectInfo> objects_with_prefix(db::Connection& connection, std::string_view bucket,
                                            std::string_view prefix);

}  // namespace veridraft::storage
