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
  // The file key its bytes live under: a fresh one per write, so that replacing an object never
  // touches the bytes the committed row names. Empty for objects stored before: their name.
  std::string blob;
  const std::string& file_key() const { return blob.empty() ? name : blob; }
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
// How many objects' names start with `prefix`.
std::size_t count_objects_with_prefix(db::Connection& connection, std::string_view bucket, std::string_view prefix);
// Objects whose name starts with `prefix` and that were last written before `before` (ISO time).
std::vector<ObjectInfo> objects_written_before(db::Connection& connection, std::string_view bucket,
                                               std::string_view prefix, const std::string& before, std::size_t limit);

// The queue of files no row names any more (replaced or removed objects), or may never name (a write
// whose commit did not happen): the removal sweep deletes them.
void queue_file_removal(db::Connection& connection, std::string_view bucket, std::string_view key);
void unqueue_file_removal(db::Connection& connection, std::string_view bucket, std::string_view key);
struct QueuedFile {
  std::string bucket;
  std::string key;
};
// Queue entries older than `before` (ISO time), oldest first.
std::vector<QueuedFile> queued_file_removals(db::Connection& connection, const std::string& before, std::size_t limit);

}  // namespace veridraft::storage
