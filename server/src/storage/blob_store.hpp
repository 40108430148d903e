#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace veridraft::storage {

// A file written next to the store but not yet visible under an object name. Removed on
// destruction unless committed. Move-only.
class StagedBlob {
 public:
  explicit StagedBlob(std::filesystem::path path) : path_(std::move(path)) {}
  StagedBlob(StagedBlob&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  StagedBlob& operator=(StagedBlob&&) = delete;
  StagedBlob(const StagedBlob&) = delete;
  ~StagedBlob();
  const std::filesystem::path& path() const { return path_; }
  void release() { path_.clear(); }

 private:
  std::filesystem::path path_;
};

// Object bytes under <root>/<bucket>/<object path>, written atomically (a staged temporary file
// renamed into place). Bucket names and object paths must already be validated. Thread-safe:
// every operation works on the file system alone.
class BlobStore {
 public:
  explicit BlobStore(std::filesystem::path root);

  // Writes bytes to a new staged file (flushed to disk). Throws std::runtime_error on failure.
  StagedBlob stage(std::string_view bytes) const;
  // Moves a staged file to the object's place, replacing an existing object. Throws
  // std::runtime_error when the path is blocked (a file where a folder is needed or the reverse).
  void commit(StagedBlob& staged, std::string_view bucket, std::string_view name) const;
  // Renames one object to another name (replacing it). Throws std::runtime_error.
  void rename(std::string_view bucket, std::string_view from, std::string_view to) const;
  // Removes an object and the folders it leaves empty; a missing object is not an error.
  void remove(std::string_view bucket, std::string_view name) const;
  // Where an object's bytes live (they may be missing).
  std::filesystem::path file_of(std::string_view bucket, std::string_view name) const;
  // Up to `count` leading bytes of an object; empty when it is missing.
  std::string head(std::string_view bucket, std::string_view name, std::size_t count) const;

 private:
  void prepare_parent(const std::filesystem::path& file) const;
  void prune_empty_parents(std::filesystem::path folder, const std::filesystem::path& bucket_root) const;

  std::filesystem::path root_;
  std::filesystem::path incoming_;
};

}  // namespace veridraft::storage
