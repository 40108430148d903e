#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.hpp"
#include "storage/blob_store.hpp"
#include "storage/object_catalog.hpp"

namespace veridraft::storage {

inline constexpr std::string_view kDrawingsBucket = "drawings";

// The bytes and options of one upload: in memory (or a mapped file) in `bytes`, or a whole file of
// the blob store's file system in `file` (a streamed body), which put takes over.
struct Upload {
  std::string_view bytes;
  std::filesystem::path file;
  std::string declared_type;
  std::string cache_control;  // "3600" or "max-age=3600"; anything else gives the default
  bool upsert = false;
  std::string owner;
};

// Objects of the buckets: metadata rows in the database, bytes in the blob store. Access rules
// are the caller's business (routes and functions check them first). Methods throw
// api::ApiError with the storage error names; thread-safe.
//
// Nothing committed is lost: every write puts its bytes under a new file key, and the row switches
// to it in the database transaction; the file it replaced is removed only after that commit. A file
// whose commit never happened (a crash between the two) is queued before it is written and swept.
class ObjectStore {
 public:
  ObjectStore(db::Database& database, std::filesystem::path root, std::size_t max_object_bytes);

  // Throws 404 for a bucket that does not exist.
  static void require_bucket(std::string_view bucket);

  // Stores an object after checking its size and that its content type agrees with its bytes:
  // 413 too large, 415 a type contradicting the bytes, 409 when it exists and upsert is off.
  ObjectInfo put(std::string_view bucket, std::string_view name, const Upload& upload) const;
  std::optional<ObjectInfo> find(std::string_view bucket, std::string_view name) const;
  std::vector<ObjectInfo> with_prefix(std::string_view bucket, std::string_view prefix) const;
  std::size_t count_with_prefix(std::string_view bucket, std::string_view prefix) const;
  // Removes the objects that exist; returns them.
  std::vector<ObjectInfo> remove(std::string_view bucket, const std::vector<std::string>& names) const;
  // Renames an object (replacing the target) and records the given content type; `also` runs in
  // the same transaction, so a record of the move (the upload gate's "clean") cannot be split from
  // it. 404 when the source is missing, 409 when it changed meanwhile.
  ObjectInfo move(std::string_view bucket, std::string_view from, std::string_view to, std::string_view content_type,
                  const std::function<void(db::Connection&)>& also = {}) const;

  std::filesystem::path file_of(const ObjectInfo& object) const {
    return blobs_.file_of(object.bucket, object.file_key());
  }
  std::string head(const ObjectInfo& object, std::size_t count) const {
    return blobs_.head(object.bucket, object.file_key(), count);
  }
  // Deletes the files queued for removal at least `age` ago; returns how many queue entries were done.
  std::size_t remove_queued_files(std::chrono::seconds age, std::size_t batch) const;
  // Where streamed uploads are written before put takes them over.
  const std::filesystem::path& spool_dir() const { return blobs_.incoming(); }
  db::Database& database() const { return database_; }
  std::size_t max_object_bytes() const { return max_object_bytes_; }

 private:
  // A new, unused file key beside the object's name, queued for removal until a commit names it.
  std::string reserve_file_key(std::string_view bucket, std::string_view name) const;
  // Removes files whose rows are gone, now that the transaction has committed.
  void drop_files(std::string_view bucket, const std::vector<std::string>& keys) const;

  db::Database& database_;
  BlobStore blobs_;
  std::size_t max_object_bytes_;
};

}  // namespace veridraft::storage
