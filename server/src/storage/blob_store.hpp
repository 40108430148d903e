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

// Files under <root>/<bucket>/<key>, written atomically (a staged temporary file renamed into place)
// and flushed to disk with their folder, so a commit survives power loss. Keys are the file names
// the object catalogue hands out; bucket names and keys must already be validated. Thread-safe:
// every operation works on the file system alone.
class BlobStore {
 public:
  explicit BlobStore(std::filesystem::path root);

  // Writes bytes to a new staged file (flushed to disk). Throws std::runtime_error on failure.
  StagedBlob stage(std::string_view bytes) const;
  // Takes over a file already written on the same file system (a streamed upload) as a staged
  // file, flushing it to disk. Throws std::runtime_error.
  StagedBlob adopt(const std::filesystem::path& file) const;
  // Moves a staged file to the key, replacing what is there. Throws std::runtime_error when the
  // path is blocked (a file where a folder is needed or the reverse).
  void commit(StagedBlob& staged, std::string_view bucket, std::string_view key) const;
  // Gives the bytes of one key a second name (a hard link: the first stays valid). Throws
  // std::runtime_error.
  void link(std::string_view bucket, std::string_view from, std::string_view to) const;
  // Removes a file and the folders it leaves empty; a missing file is not an error.
  void remove(std::string_view bucket, std::string_view key) const;
  // Where a key's bytes live (they may be missing).
  std::filesystem::path file_of(std::string_view bucket, std::string_view key) const;
  // Up to `count` leading bytes of a key; empty when it is missing.
  std::string head(std::string_view bucket, std::string_view key, std::size_t count) const;
  // The folder staged files live in (streamed uploads are written there first).
  const std::filesystem::path& incoming() const { return incoming_; }
  // True while a backup copies files (it holds <root>/.backup-hold, refreshed as it goes):
  // removals wait in their queue, so no file a backed-up row names disappears mid-copy. A hold
  // left by a crashed backup lapses after kBackupHoldLapse without refresh.
  bool removals_held() const;
  static std::filesystem::path hold_file(const std::filesystem::path& root) { return root / ".backup-hold"; }

 private:
  void prepare_parent(const std::filesystem::path& file) const;
  void prune_empty_parents(std::filesystem::path folder, const std::filesystem::path& bucket_root) const;

  std::filesystem::path root_;
  std::filesystem::path incoming_;
};

}  // namespace veridraft::storage
