/*
 * Stores bucket objects as database rows plus files in the blob store, ordering writes so a
 * committed object never loses its bytes. Each put or move first reserves a fresh file key that is
 * queued for removal, then writes the bytes under it. One transaction then saves the row, takes
 * the new key off the queue and queues the key it replaced, and replaced files are dropped only
 * after commit. Failures drop the new key again, and remove_queued_files later deletes whatever
 * stayed queued past an age.
 */
#include "storage/object_store.hpp"

#include <spdlog/spdlog.h>

#include <fstream>
#include <stdexcept>

#include "api/api_error.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"
#include "storage/content_sniffing.hpp"

namespace veridraft::storage {
using api::ApiError;
using http::Status;

namespace {

// Seconds of cache lifetime used when the caller gives none or an unusable value.
constexpr std::string_view kDefaultCacheSeconds = "3600";

// Accepts only a plain count of 1 to 9 digits, with or without "max-age=". "600" and "max-age=600"
// both give "max-age=600", while "", "abc", "max-age=60s" or a 10-digit count give "max-age=3600".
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
  // Only the drawings bucket exists; any other name is a 404 before anything else is looked at.
  if (bucket != kDrawingsBucket) throw ApiError(Status::not_found, "Bucket not found", "Bucket not found");
}

std::string ObjectStore::reserve_file_key(std::string_view bucket, std::string_view name) const {
  // Twelve random alphanumerics after a '~' keep each write's key apart from the name and from
  // earlier writes of it, e.g. "p1/a.pdf~" followed by 12 characters.
  std::string key = std::string{name} + "~" + crypto::random_alphanumeric(12);
  // Queued in its own committed transaction before any byte is written. If the process dies before
  // a row names the key, the sweep still finds it.
  database_.transaction([&](db::Connection& connection) { queue_file_removal(connection, bucket, key); });
  return key;
}

void ObjectStore::drop_files(std::string_view bucket, const std::vector<std::string>& keys) const {
  // Held by a backup: the keys stay queued and the sweep removes them once it is over.
  if (blobs_.removals_held()) return;
  for (const auto& key : keys) {
    // The file goes first and its queue entry after, so a failure between the two leaves an entry
    // for the sweep rather than an untracked file.
    blobs_.remove(bucket, key);
    try {
      database_.transaction([&](db::Connection& connection) { unqueue_file_removal(connection, bucket, key); });
    } catch (const db::DbError& error) {
      // The sweep will find the file gone and drop the entry itself.
      spdlog::warn("[storage] could not unqueue a removed file: {}", error.what());
    }
  }
}

ObjectInfo ObjectStore::put(std::string_view bucket, std::string_view name, const Upload& upload) const {
  require_bucket(bucket);
  std::error_code size_error;
  // A spooled body's size is read from the file system; an in-memory upload's size is the length
  // of its view.
  const std::size_t size =
      upload.file.empty() ? upload.bytes.size() : std::filesystem::file_size(upload.file, size_error);
  if (size_error) throw std::runtime_error("the uploaded file is gone: " + size_error.message());
  if (size > max_object_bytes_) {
    throw ApiError(Status::payload_too_large, "Payload too large",
                   "The object exceeded the maximum allowed size (" + std::to_string(max_object_bytes_) + " bytes)");
  }
  // The first kSniffBytes bytes (fewer for a shorter body) feed settle_content_type, which either
  // settles the stored type or refuses the upload.
  std::string head;
  if (upload.file.empty()) {
    head = std::string{upload.bytes.substr(0, kSniffBytes)};
  } else {
    std::ifstream in{upload.file, std::ios::binary};
    head.resize(kSniffBytes);
    in.read(head.data(), static_cast<std::streamsize>(kSniffBytes));
    head.resize(static_cast<std::size_t>(in.gcount()));
  }
  const auto decision = settle_content_type(upload.declared_type, head);
  if (!decision.problem.empty()) {
    throw ApiError(Status::unsupported_media_type, "invalid_mime_type", decision.problem);
  }
  // A spooled file is adopted by the blob store, while in-memory bytes are staged.
  StagedBlob staged = upload.file.empty() ? blobs_.stage(upload.bytes) : blobs_.adopt(upload.file);
  // Reserved after staging and before commit, so the committed file always sits under a queued
  // key.
  const std::string key = reserve_file_key(bucket, name);
  try {
    blobs_.commit(staged, bucket, key);
  } catch (const std::runtime_error& error) {
    // A blob store failure to commit becomes a 409 InvalidKey carrying its message.
    throw ApiError(Status::conflict, "InvalidKey", std::string{"The object cannot be stored: "} + error.what());
  }
  // One timestamp serves as updated_at, and also as created_at for a new object.
  const std::string now = clock::now_iso();
  std::optional<ObjectInfo> replaced;
  try {
    const auto object = database_.transaction([&](db::Connection& connection) {
      // Looked up inside the transaction, so the choice to replace or refuse and the save both see
      // the same row.
      replaced = find_object(connection, bucket, name);
      if (replaced && !upload.upsert) throw ApiError(Status::conflict, "Duplicate", "The resource already exists");
      // A replaced object keeps its id and created_at; its content type, cache control, size,
      // owner, update time and file key are new.
      ObjectInfo object{replaced ? replaced->id : crypto::random_uuid(),
                        std::string{bucket},
                        std::string{name},
                        upload.owner,
                        decision.content_type,
                        cache_control_of(upload.cache_control),
                        static_cast<std::int64_t>(size),
                        replaced ? replaced->created_at : now,
                        now,
                        key};
      save_object(connection, object, upload.upsert);
      // The new key leaves the queue in the same commit that names it, and the replaced file's key
      // joins the queue in that same commit.
      unqueue_file_removal(connection, bucket, key);
      if (replaced) queue_file_removal(connection, bucket, replaced->file_key());
      return object;
    });
    // The replaced file is removed only after commit. If removals are held or the unqueue fails,
    // its queue entry remains for the sweep.
    if (replaced) drop_files(bucket, {replaced->file_key()});
    return object;
  } catch (...) {
    // Never named by a row: gone again at once (or by the sweep, which has it queued).
    drop_files(bucket, {key});
    // Every failure above, including the 409 thrown inside the transaction, has already dropped
    // the new file. The nested rethrow lets a unique-key violation be told apart, and every other
    // error leaves as it came.
    try {
      throw;
    } catch (const db::DbError& error) {
      // Two uploads of a new name at once: the later one finds the name taken.
      if (error.code() == "23505") throw ApiError(Status::conflict, "Duplicate", "The resource already exists");
      throw;
    }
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

std::size_t ObjectStore::count_with_prefix(std::string_view bucket, std::string_view prefix) const {
  return database_.transaction(
      [&](db::Connection& connection) { return count_objects_with_prefix(connection, bucket, prefix); }, false);
}

std::vector<ObjectInfo> ObjectStore::remove(std::string_view bucket, const std::vector<std::string>& names) const {
  require_bucket(bucket);
  // Rows are deleted and their keys queued in one transaction, and the files go only after commit.
  // Names that do not exist are skipped, so the result may hold fewer objects than names.
  auto removed = database_.transaction([&](db::Connection& connection) {
    std::vector<ObjectInfo> gone;
    for (const auto& name : names) {
      if (auto object = delete_object(connection, bucket, name)) {
        queue_file_removal(connection, bucket, object->file_key());
        gone.push_back(std::move(*object));
      }
    }
    return gone;
  });
  std::vector<std::string> keys;
  for (const auto& object : removed) keys.push_back(object.file_key());
  drop_files(bucket, keys);
  return removed;
}

ObjectInfo ObjectStore::move(std::string_view bucket, std::string_view from, std::string_view to,
                             std::string_view content_type, const std::function<void(db::Connection&)>& also) const {
  require_bucket(bucket);
  // The source is read outside the transaction to learn its file key; the transaction checks later
  // that it still names the same file.
  const auto source = find(bucket, from);
  if (!source) throw ApiError(Status::not_found, "not_found", "Object not found");
  // The bytes get a second name first; the rows switch in one transaction; the old names go after.
  const std::string key = reserve_file_key(bucket, to);
  try {
    // If the bytes cannot get their new name, the reserved key is dropped and the move ends with a
    // 409 before any row changes.
    blobs_.link(bucket, source->file_key(), key);
  } catch (const std::runtime_error& error) {
    spdlog::error("[storage] moving an object failed: {}", error.what());
    drop_files(bucket, {key});
    throw ApiError(Status::conflict, "InvalidKey", std::string{"The object cannot be moved: "} + error.what());
  }
  std::vector<std::string> replaced_keys;
  try {
    const auto moved = database_.transaction([&](db::Connection& connection) {
      // Deleting the source row returns it. If it vanished, or now names another file, a
      // concurrent write came in between and the move stops before anything is saved.
      auto gone = delete_object(connection, bucket, from);
      if (!gone) throw ApiError(Status::not_found, "not_found", "Object not found");
      if (gone->file_key() != source->file_key()) {
        throw ApiError(Status::conflict, "Conflict", "The object changed while it was being moved: try again");
      }
      // When the target exists, the moved object takes over its id and created_at, and the
      // target's old file joins the removal queue.
      const auto existing = find_object(connection, bucket, to);
      ObjectInfo object = *gone;
      object.name = std::string{to};
      object.content_type = std::string{content_type};
      object.updated_at = clock::now_iso();
      // The row now names the freshly linked key, not the source's key.
      object.blob = key;
      if (existing) {
        object.id = existing->id;
        object.created_at = existing->created_at;
      }
      save_object(connection, object, true);
      unqueue_file_removal(connection, bucket, key);
      replaced_keys.clear();
      replaced_keys.push_back(gone->file_key());
      if (existing) replaced_keys.push_back(existing->file_key());
      for (const auto& old : replaced_keys) queue_file_removal(connection, bucket, old);
      // `also` gets the same connection, so its writes commit or roll back together with the move.
      if (also) also(connection);
      return object;
    });
    // Both the source's old key and any replaced target's key are removed only after commit.
    drop_files(bucket, replaced_keys);
    return moved;
  } catch (...) {
    // Any failure drops the linked key, leaving the source row and its file as they were.
    drop_files(bucket, {key});
    throw;
  }
}

std::size_t ObjectStore::remove_queued_files(std::chrono::seconds age, std::size_t batch) const {
  // While a backup holds removals, nothing is deleted and the queue is left whole.
  if (blobs_.removals_held()) return 0;
  // Only entries queued before now minus age are taken, e.g. one hour back for kQueuedFileAge,
  // which gives a write in progress time to name its key.
  const std::string before = clock::iso(std::chrono::system_clock::now() - age);
  const auto queued = database_.transaction(
      [&](db::Connection& connection) { return queued_file_removals(connection, before, batch); }, false);
  for (const auto& file : queued) {
    // A key some row names again (it cannot, being fresh per write, but a queue is no proof) stays.
    const bool named = database_.transaction(
        [&](db::Connection& connection) {
          return !connection
                      .exec(
                          "SELECT 1 FROM storage_objects WHERE bucket_id = $1 AND (blob = $2 OR (blob IS NULL AND "
                          "name = $2))",
                          {db::Param::of(file.bucket), db::Param::of(file.key)})
                      .empty();
        },
        false);
    // Whether or not the file was deleted, the entry leaves the queue.
    if (!named) blobs_.remove(file.bucket, file.key);
    database_.transaction([&](db::Connection& connection) { unqueue_file_removal(connection, file.bucket, file.key); });
  }
  // Counts queue entries handled, not files deleted; a full batch makes the sweeper run again at
  // once.
  return queued.size();
}

}  // namespace veridraft::storage
