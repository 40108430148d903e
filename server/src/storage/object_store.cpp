#include "storage/object_store.hpp"

#include <spdlog/spdlog.h>

#include <stdexcept>

#include "api/api_error.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"
#include "storage/content_sniffing.hpp"

namespace veridraft::storage {
using api::ApiError;
using http::Status;

namespace {

constexpr std::string_view kDefaultCacheSeconds = "3600";

std::string cache_control_of(std::string_view given) {
  if (given.starts_with("max-age=")) given.remove_prefix(8);
  const bool digits =
      !given.empty() && given.size() <= 9 && given.find_first_not_of("0123456789") == std::string_view::npos;
  return "max-age=" + std::string{digits ? given : kDefaultCacheSeconds};
}

}  // namespace

ObjectStore::ObjectStore(db::Database& database, std::filesystem::path root, std::size_t max_object_bytes)
    : database_(database), blobs_(std::move(root)), max_object_bytes_(max_object_bytes) {}

void ObjectStore::require_bucket(std::string_view bucket) {
  if (bucket != kDrawingsBucket) throw ApiError(Status::not_found, "Bucket not found", "Bucket not found");
}

ObjectInfo ObjectStore::put(std::string_view bucket, std::string_view name, const Upload& upload) const {
  require_bucket(bucket);
  if (upload.bytes.size() > max_object_bytes_) {
    throw ApiError(Status::payload_too_large, "Payload too large",
                   "The object exceeded the maximum allowed size (" + std::to_string(max_object_bytes_) + " bytes)");
  }
  const auto decision = settle_content_type(upload.declared_type, upload.bytes.substr(0, kSniffBytes));
  if (!decision.problem.empty()) {
    throw ApiError(Status::unsupported_media_type, "invalid_mime_type", decision.problem);
  }
  StagedBlob staged = blobs_.stage(upload.bytes);
  const std::string now = clock::now_iso();
  try {
    return database_.transaction([&](db::Connection& connection) {
      const auto existing = find_object(connection, bucket, name);
      if (existing && !upload.upsert) throw ApiError(Status::conflict, "Duplicate", "The resource already exists");
      ObjectInfo object{existing ? existing->id : crypto::random_uuid(),
                        std::string{bucket},
                        std::string{name},
                        upload.owner,
                        decision.content_type,
                        cache_control_of(upload.cache_control),
                        static_cast<std::int64_t>(upload.bytes.size()),
                        existing ? existing->created_at : now,
                        now};
      save_object(connection, object, upload.upsert);
      try {
        blobs_.commit(staged, bucket, name);
      } catch (const std::runtime_error& error) {
        throw ApiError(Status::conflict, "InvalidKey", std::string{"The object cannot be stored: "} + error.what());
      }
      return object;
    });
  } catch (const db::DbError& error) {
    // Two uploads of a new name at once: the later one finds the name taken.
    if (error.code() == "23505") throw ApiError(Status::conflict, "Duplicate", "The resource already exists");
    throw;
  }
}

std::optional<ObjectInfo> ObjectStore::find(std::string_view bucket, std::string_view name) const {
  return database_.transaction([&](db::Connection& connection) { return find_object(connection, bucket, name); },
                               false);
}

std::vector<ObjectInfo> ObjectStore::with_prefix(std::string_view bucket, std::string_view prefix) const {
  return database_.transaction(
      [&](db::Connection& connection) { return objects_with_prefix(connection, bucket, prefix); }, false);
}

std::vector<ObjectInfo> ObjectStore::remove(std::string_view bucket, const std::vector<std::string>& names) const {
  require_bucket(bucket);
  auto removed = database_.transaction([&](db::Connection& connection) {
    std::vector<ObjectInfo> gone;
    for (const auto& name : names) {
      if (auto object = delete_object(connection, bucket, name)) gone.push_back(std::move(*object));
    }
    return gone;
  });
  // The rows are gone, so the objects are; a file left behind is unreachable.
  for (const auto& object : removed) blobs_.remove(bucket, object.name);
  return removed;
}

ObjectInfo ObjectStore::move(std::string_view bucket, std::string_view from, std::string_view to,
                             std::string_view content_type) const {
  require_bucket(bucket);
  return database_.transaction([&](db::Connection& connection) {
    auto source = delete_object(connection, bucket, from);
    if (!source) throw ApiError(Status::not_found, "not_found", "Object not found");
    const auto existing = find_object(connection, bucket, to);
    ObjectInfo object = *source;
    object.name = std::string{to};
    object.content_type = std::string{content_type};
    object.updated_at = clock::now_iso();
    if (existing) {
      object.id = existing->id;
      object.created_at = existing->created_at;
    }
    save_object(connection, object, true);
    try {
      blobs_.rename(bucket, from, to);
    } catch (const std::runtime_error& error) {
      spdlog::error("[storage] moving an object failed: {}", error.what());
      throw ApiError(Status::conflict, "InvalidKey", std::string{"The object cannot be moved: "} + error.what());
    }
    return object;
  });
}

}  // namespace veridraft::storage
