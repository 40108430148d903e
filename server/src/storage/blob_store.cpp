/*
 * Stores objects as files at root/bucket/name. Each object is first written or moved into
 * root/.incoming, then renamed into place, so an object appears whole or not at all. A StagedBlob
 * removes its file when destroyed unless it was released, and commit releases it once the rename
 * succeeds. Staged files and the target folders are fsynced. Removal prunes folders it leaves
 * empty, and commit and link retry when such a prune empties their target folder first.
 */
#include "storage/blob_store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "crypto/tokens.hpp"

namespace veridraft::storage {
namespace fs = std::filesystem;

StagedBlob::~StagedBlob() {
  // An empty path means there is nothing to remove. Errors are ignored, since a destructor must
  // not throw.
  if (path_.empty()) return;
  std::error_code ignored;
  fs::remove(path_, ignored);
}

BlobStore::BlobStore(fs::path root) : root_(std::move(root)), incoming_(root_ / ".incoming") {
  fs::create_directories(incoming_);
  // Staged files left by a crash are never committed.
  std::error_code ignored;
  // Startup clears .incoming of leftovers. Errors while listing or removing are ignored.
  for (const auto& entry : fs::directory_iterator(incoming_, ignored)) fs::remove(entry.path(), ignored);
}

namespace {

// A rename or link is durable only once its folder is flushed too.
void sync_folder(const fs::path& folder) {
  // If the folder cannot be opened, nothing is flushed, and the fsync result is not checked.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

StagedBlob BlobStore::adopt(const fs::path& file) const {
  StagedBlob staged{incoming_ / (crypto::random_uuid() + ".part")};
  std::error_code error;
  // The upload is moved, not copied, so it must be on the same filesystem as the root. Otherwise
  // rename fails and this throws.
  fs::rename(file, staged.path(), error);
  if (error) {
    // The staged path was never created, so it is released to keep the destructor from touching
    // it.
    staged.release();
    throw std::runtime_error("cannot take over the uploaded file: " + error.message());
  }
  const int fd = ::open(staged.path().c_str(), O_RDONLY | O_CLOEXEC);
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  // When this throws, staged's destructor deletes the file that was already moved in.
  if (!synced) throw std::runtime_error("cannot flush the uploaded file");
  return staged;
}

StagedBlob BlobStore::stage(std::string_view bytes) const {
  StagedBlob staged{incoming_ / (crypto::random_uuid() + ".part")};
  // O_EXCL makes a name collision fail instead of overwriting another staged file. The 0600 mode
  // keeps the file private to the owner.
  const int fd = ::open(staged.path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error(std::string{"cannot create a staged file: "} + std::strerror(errno));
  std::size_t written = 0;
  while (written < bytes.size()) {
    const auto n = ::write(fd, bytes.data() + written, bytes.size() - written);
    // An interrupted write is retried. A zero-byte write counts as a failure, so the loop cannot
    // spin forever.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = errno;
      ::close(fd);
      throw std::runtime_error(std::string{"cannot write a staged file: "} + std::strerror(error));
    }
    written += static_cast<std::size_t>(n);
  }
  const bool synced = ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  // close can report write errors that were deferred until then, so its result is checked as well.
  if (!synced || !closed) throw std::runtime_error("cannot flush a staged file");
  return staged;
}

fs::path BlobStore::file_of(std::string_view bucket, std::string_view name) const {
  return root_ / fs::path{std::string{bucket}} / fs::path{std::string{name}};
}

// create_directories fails when some part of the path is a regular file. A folder already at the
// target is refused too.
void BlobStore::prepare_parent(const fs::path& file) const {
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  if (error) throw std::runtime_error("a file already exists where a folder of this path is needed");
  if (fs::is_directory(file, error)) throw std::runtime_error("a folder already exists at this path");
}

void BlobStore::commit(StagedBlob& staged, std::string_view bucket, std::string_view name) const {
  const fs::path target = file_of(bucket, name);
  std::error_code error;
  // A removal elsewhere may prune the new parent folder before the rename: prepare it again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    prepare_parent(target);
    fs::rename(staged.path(), target, error);
    // A retry happens only when the rename reports a missing folder, which happens when a
    // concurrent prune removed the parent. Success or any other error ends the loop after at most
    // 3 tries.
    if (error != std::errc::no_such_file_or_directory) break;
  }
  if (error) throw std::runtime_error("cannot store the object: " + error.message());
  // After the rename the staged path is gone, so the blob is released before the destructor runs.
  staged.release();
  sync_folder(target.parent_path());
}

void BlobStore::link(std::string_view bucket, std::string_view from, std::string_view to) const {
  const fs::path target = file_of(bucket, to);
  std::error_code error;
  for (int attempt = 0; attempt < 3; ++attempt) {
    prepare_parent(target);
    // A hard link shares the file's data without copying it, so removing either name later leaves
    // the other intact.
    fs::create_hard_link(file_of(bucket, from), target, error);
    // A retry is pointless once the source itself is missing, so it stops there.
    if (error != std::errc::no_such_file_or_directory || !fs::exists(file_of(bucket, from))) break;
  }
  if (error) throw std::runtime_error("cannot link the object: " + error.message());
  sync_folder(target.parent_path());
}

bool BlobStore::removals_held() const {
  constexpr auto kBackupHoldLapse = std::chrono::hours(6);
  std::error_code error;
  // The hold is the last write time of the hold file. If the file is missing or unreadable,
  // nothing is held.
  const auto written = fs::last_write_time(hold_file(root_), error);
  // The hold lasts 6 hours from the hold file's last write, so a hold file touched 5 hours ago
  // holds and one touched 7 hours ago does not.
  return !error && fs::file_time_type::clock::now() - written < kBackupHoldLapse;
}

void BlobStore::remove(std::string_view bucket, std::string_view name) const {
  const fs::path file = file_of(bucket, name);
  std::error_code ignored;
  // A missing file is not an error, so removing an object twice is harmless.
  fs::remove(file, ignored);
  prune_empty_parents(file.parent_path(), root_ / fs::path{std::string{bucket}});
}

void BlobStore::prune_empty_parents(fs::path folder, const fs::path& bucket_root) const {
  std::error_code error;
  // The walk stops at the bucket folder, which is never removed, and the prefix check keeps it
  // from leaving the bucket.
  while (folder != bucket_root && folder.string().starts_with(bucket_root.string())) {
    // A folder that still holds anything, or an error while checking, ends the pruning.
    if (!fs::is_empty(folder, error) || error) return;
    fs::remove(folder, error);
    if (error) return;
    folder = folder.parent_path();
  }
}

std::string BlobStore::head(std::string_view bucket, std::string_view name, std::size_t count) const {
  std::ifstream in{file_of(bucket, name), std::ios::binary};
  // A missing or unreadable file returns empty, which looks the same as an empty file.
  if (!in) return {};
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  // A file shorter than count returns only the bytes it holds.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

}  // namespace veridraft::storage
