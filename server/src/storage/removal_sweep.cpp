/*
 * Runs background clean-up of the drawings bucket on an asio timer. Each round releases unattached
 * outside-link uploads, removes the objects named by the storage_removals queue, removes
 * quarantined uploads left past kQuarantineAge, and deletes files the object store queued. A round
 * that fills any batch is followed at once by another; otherwise the timer waits the period.
 */
#include "storage/removal_sweep.hpp"

#include <spdlog/spdlog.h>

#include "clock/iso_time.hpp"
#include "domain/sharing/external_upload_sweep.hpp"

#include <string>
#include <vector>

namespace veridraft::storage {
using db::Param;

namespace {

constexpr std::size_t kBatch = 200;

// Oldest entries come first, ties are broken by path, and at most batch are taken; a null path
// reads as "".
std::vector<std::string> queued_paths(db::Database& database, std::size_t batch) {
  return database.transaction(
      [&](db::Connection& connection) {
        const auto result = connection.exec("SELECT path FROM storage_removals ORDER BY queued_at, path LIMIT $1",
                                            {Param::of(static_cast<std::int64_t>(batch))});
        std::vector<std::string> paths;
        for (std::size_t row = 0; row < result.rows.size(); ++row) paths.push_back(result.at(row, "path").value_or(""));
        return paths;
      },
      false);
}

void remove_path(const ObjectStore& objects, const std::string& path) {
  std::vector<std::string> names;
  // A path ending in '/' stands for a folder, and every object under it is removed, e.g. "p1/"
  // takes all of p1. Any other path names one object; if it no longer exists, remove simply
  // returns nothing.
  if (path.ends_with('/')) {
    for (const auto& object : objects.with_prefix(kDrawingsBucket, path)) names.push_back(object.name);
  } else {
    names.push_back(path);
  }
  if (!names.empty()) objects.remove(kDrawingsBucket, names);
}

}  // namespace

std::size_t sweep_storage_removals(const ObjectStore& objects, std::size_t batch) {
  std::size_t done = 0;
  for (const auto& path : queued_paths(objects.database(), batch)) {
    try {
      remove_path(objects, path);
      // The queue entry goes only after its objects are removed, so an exception skips this and
      // leaves the entry for the next round. Every entry with this path is deleted at once.
      objects.database().transaction([&](db::Connection& connection) {
        connection.exec("DELETE FROM storage_removals WHERE path = $1", {Param::of(path)});
      });
      ++done;
    } catch (const std::exception& failure) {
      spdlog::warn("[storage-sweep] could not remove {}: {}", path, failure.what());
    }
  }
  return done;
}

std::size_t sweep_abandoned_quarantine(const ObjectStore& objects, std::chrono::seconds age, std::size_t batch) {
  const std::string before = clock::iso(std::chrono::system_clock::now() - age);
  const auto abandoned = objects.database().transaction(
      [&](db::Connection& connection) {
        // Objects under "quarantine/" written before now minus age, at most batch of them.
        return objects_written_before(connection, kDrawingsBucket, "quarantine/", before, batch);
      },
      false);
  std::vector<std::string> names;
  for (const auto& object : abandoned) names.push_back(object.name);
  if (!names.empty()) {
    objects.remove(kDrawingsBucket, names);
    spdlog::info("[storage-sweep] removed {} abandoned quarantined uploads", names.size());
  }
  return names.size();
}

RemovalSweeper::RemovalSweeper(const ObjectStore& objects, boost::asio::any_io_executor executor,
                               std::chrono::seconds unattached_grace, std::chrono::milliseconds period)
    : objects_(objects), timer_(std::move(executor)), unattached_grace_(unattached_grace), period_(period) {}

void RemovalSweeper::start() {
  // With zero delay, the first round runs as soon as the executor gets to it.
  timer_.expires_after(std::chrono::milliseconds(0));
  schedule();
}

// The pending wait then completes with an error, and the handler returns without scheduling again.
void RemovalSweeper::stop() { timer_.cancel(); }

void RemovalSweeper::schedule() {
  timer_.async_wait([this](const boost::system::error_code& error) {
    if (error) return;
    // The release runs first, so the queue entries it creates are handled by the storage-removal
    // sweep in this same round.
    try {
      // A full batch means more may be waiting: go again at once.
      bool full = domain::release_unattached_uploads(objects_.database(), unattached_grace_, kBatch) == kBatch;
      full = sweep_storage_removals(objects_, kBatch) == kBatch || full;
      full = sweep_abandoned_quarantine(objects_, kQuarantineAge, kBatch) == kBatch || full;
      full = objects_.remove_queued_files(kQueuedFileAge, kBatch) == kBatch || full;
      timer_.expires_after(full ? std::chrono::milliseconds(0) : period_);
    } catch (const std::exception& failure) {
      spdlog::warn("[storage-sweep] round failed: {}", failure.what());
      // After a failed round the full period is waited out rather than retrying at once.
      timer_.expires_after(period_);
    }
    schedule();
  });
}

}  // namespace veridraft::storage
