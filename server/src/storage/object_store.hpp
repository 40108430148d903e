#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.hpp"
#include "storage/blob_store.hpp"
#include "storage/object_catalog.hpp"

namespace veridraft::storage {

inline constexpr std::string_view kDrawingsBucket = "drawings";

// The bytes and options of one upload. `bytes` borrows from the request body.
struct Upload {
  std::string_view bytes;
  std::string declared_type;
  std::string cache_control;  // "3600" or "max-age=3600"; anything else gives the default
  bool upsert = false;
  std::string owner;
};

// Objects of the buckets: metadata rows in the database, bytes in the blob store. Access rules
// are the caller's business (routes and functions check them first). Methods throw
// api::ApiError with the storage error names; thread-safe.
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
  // Removes the objects that exist; returns them.
  std::vector<ObjectInfo> remove(std::string_view bucket, const std::vector<std::string>& names) const;
  // Renames an object (replacing the target) and records the given content type. 404 when the
  // source is missing.
  ObjectInfo move(std::string_view bucket, std::string_view from, std::string_view to,
                  std::string_view content_type) const;

  std::filesystem::path file_of(std::string_view bucket, std::string_view name) const {
    return blobs_.file_of(bucket, name);
  }
  std::string head(std::string_view bucket, std::string_view name, std::size_t count) const {
    return blobs_.head(bucket, name, count);
  }
  db::Database& database() const { return database_; }
  std::size_t max_object_bytes() const { return max_object_bytes_; }

 private:
  db::Database& database_;
  BlobStore blobs_;
  std::size_t max_object_bytes_;
};

}  // namespace veridraft::storage
