/*
 * Reads and writes the storage_objects metadata rows and the storage_blob_removals queue with
 * parameterised SQL on the caller's connection. Each query that returns objects selects kColumns
 * and turns each row into an ObjectInfo through from_row. The prefix queries compare a leading
 * substring of the name instead of using a pattern. The removal queue records file keys per
 * bucket, and queued_file_removals hands them out oldest first.
 */
#include "storage/object_catalog.hpp"

#include "clock/iso_time.hpp"

namespace veridraft::storage {
using db::Param;

namespace {

// Every column from_row reads; it looks columns up by name, so this order need not match the
// struct.
constexpr const char* kColumns =
    "id, bucket_id, name, owner, content_type, cache_control, size, created_at, updated_at, blob";

ObjectInfo from_row(const db::Result& result, std::size_t row) {
  // NULL columns become empty strings, which turns a NULL owner or blob back into the empty value
  // ObjectInfo uses for them.
  const auto text = [&](std::string_view column) { return result.at(row, column).value_or(""); };
  return {text("id"),
          text("bucket_id"),
          text("name"),
          text("owner"),
          text("content_type"),
          text("cache_control"),
          db::to_integer(result.at(row, "size")),
          text("created_at"),
          text("updated_at"),
          text("blob")};
}

}  // namespace

std::optional<ObjectInfo> find_object(db::Connection& connection, std::string_view bucket, std::string_view name) {
  const auto result =
      connection.exec(std::string{"SELECT "} + kColumns + " FROM storage_objects WHERE bucket_id = $1 AND name = $2",
                      {Param::of(std::string{bucket}), Param::of(std::string{name})});
  // The ON CONFLICT (bucket_id, name) clause in save_object needs a unique index on that pair, so
  // at most one row comes back.
  if (result.empty()) return std::nullopt;
  return from_row(result, 0);
}

void save_object(db::Connection& connection, const ObjectInfo& object, bool replace) {
  const std::string insert =
      "INSERT INTO storage_objects (id, bucket_id, name, owner, content_type, cache_control, size, created_at, "
      "updated_at, blob) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)";
  // On conflict only the listed columns change, so the existing row keeps its id and created_at;
  // empty owner and blob are stored as NULL, the reverse of from_row.
  connection.exec(replace ? insert +
                                " ON CONFLICT (bucket_id, name) DO UPDATE SET owner = excluded.owner, "
                                "content_type = excluded.content_type, cache_control = excluded.cache_control, "
                                "size = excluded.size, updated_at = excluded.updated_at, blob = excluded.blob"
                          : insert,
                  {Param::of(object.id), Param::of(object.bucket), Param::of(object.name),
                   object.owner.empty() ? Param::null() : Param::of(object.owner), Param::of(object.content_type),
                   Param::of(object.cache_control), Param::of(object.size), Param::of(object.created_at),
                   Param::of(object.updated_at), object.blob.empty() ? Param::null() : Param::of(object.blob)});
}

std::optional<ObjectInfo> delete_object(db::Connection& connection, std::string_view bucket, std::string_view name) {
  // RETURNING hands back the deleted row, including its blob key, in the same statement as the
  // delete.
  const auto result = connection.exec(std::string{"DELETE FROM storage_objects WHERE bucket_id = $1 AND name = $2 "
                                                  "RETURNING "} +
                                          kColumns,
                                      {Param::of(std::string{bucket}), Param::of(std::string{name})});
  if (result.empty()) return std::nullopt;
  return from_row(result, 0);
}

// Compares the first length($2) characters of each name with $2; the casts give both uses of $2
// the text type.
std::vector<ObjectInfo> objects_with_prefix(db::Connection& connection, std::string_view bucket,
                                            std::string_view prefix) {
  // substr rather than LIKE: the prefix may hold % and _.
  const auto result = connection.exec(std::string{"SELECT "} + kColumns +
                                          " FROM storage_objects WHERE bucket_id = $1 AND "
                                          "substr(name, 1, length(CAST($2 AS text))) = CAST($2 AS text)",
                                      {Param::of(std::string{bucket}), Param::of(std::string{prefix})});
  std::vector<ObjectInfo> objects;
  objects.reserve(result.rows.size());
  for (std::size_t row = 0; row < result.rows.size(); ++row) objects.push_back(from_row(result, row));
  return objects;
}

std::size_t count_objects_with_prefix(db::Connection& connection, std::string_view bucket, std::string_view prefix) {
  const auto result = connection.exec(
      "SELECT count(*) AS n FROM storage_objects WHERE bucket_id = $1 AND "
      "substr(name, 1, length(CAST($2 AS text))) = CAST($2 AS text)",
      {Param::of(std::string{bucket}), Param::of(std::string{prefix})});
  // count(*) yields one row even when nothing matches, so row 0 always exists.
  return static_cast<std::size_t>(db::to_integer(result.at(0, "n")));
}

std::vector<ObjectInfo> objects_written_before(db::Connection& connection, std::string_view bucket,
                                               std::string_view prefix, const std::string& before, std::size_t limit) {
  // Oldest writes come first and at most `limit` rows are returned, so a backlog can be handled in
  // batches.
  const auto result = connection.exec(std::string{"SELECT "} + kColumns +
                                          " FROM storage_objects WHERE bucket_id = $1 AND "
                                          "substr(name, 1, length(CAST($2 AS text))) = CAST($2 AS text) "
                                          "AND updated_at < $3 ORDER BY updated_at LIMIT $4",
                                      {Param::of(std::string{bucket}), Param::of(std::string{prefix}),
                                       Param::of(before), Param::of(static_cast<std::int64_t>(limit))});
  std::vector<ObjectInfo> objects;
  for (std::size_t row = 0; row < result.rows.size(); ++row) objects.push_back(from_row(result, row));
  return objects;
}

void queue_file_removal(db::Connection& connection, std::string_view bucket, std::string_view key) {
  // DO NOTHING leaves an existing entry and its queued_at untouched, so queuing a key twice does
  // not restart its wait.
  connection.exec(
      "INSERT INTO storage_blob_removals (bucket_id, blob, queued_at) VALUES ($1, $2, $3) "
      "ON CONFLICT (bucket_id, blob) DO NOTHING",
      {Param::of(std::string{bucket}), Param::of(std::string{key}), Param::of(clock::now_iso())});
}

void unqueue_file_removal(db::Connection& connection, std::string_view bucket, std::string_view key) {
  // Without its entry, the sweep does not delete that key.
  connection.exec("DELETE FROM storage_blob_removals WHERE bucket_id = $1 AND blob = $2",
                  {Param::of(std::string{bucket}), Param::of(std::string{key})});
}

std::vector<QueuedFile> queued_file_removals(db::Connection& connection, const std::string& before, std::size_t limit) {
  // Only entries queued before `before`, oldest first, at most `limit` of them.
  const auto result = connection.exec(
      "SELECT bucket_id, blob FROM storage_blob_removals WHERE queued_at < $1 ORDER BY queued_at LIMIT $2",
      {Param::of(before), Param::of(static_cast<std::int64_t>(limit))});
  std::vector<QueuedFile> files;
  // Columns are read by position, bucket_id then blob, matching the SELECT list.
  for (const auto& row : result.rows) files.push_back({row[0].value_or(""), row[1].value_or("")});
  return files;
}

}  // namespace veridraft::storage
