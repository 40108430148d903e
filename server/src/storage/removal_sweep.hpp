#pragma once

#include <chrono>
#include <cstddef>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>

#include "storage/object_store.hpp"

namespace veridraft::storage {

// Removes the bucket files that row deletes queued in `storage_removals` (a sheet's file and
// thumbnail, or a whole "<project>/" folder). Rows go first, in the deleting transaction; the files
// follow here, so a refused delete never loses a file and a deleted project leaves none behind.
// Returns the number of queue entries done; an entry that fails stays queued for the next round.
std::size_t sweep_storage_removals(const ObjectStore& objects, std::size_t batch);

// Removes quarantined uploads that were never promoted: written longer than `age` ago (longer than
// an upload grant and its transfer may take). Returns how many it removed.
std::size_t sweep_abandoned_quarantine(const ObjectStore& objects, std::chrono::seconds age, std::size_t batch);

// How long a quarantined upload may wait for promotion, and how long a file queued for removal
// waits before the sweep (a write names its new file within moments; a crash never does).
inline constexpr std::chrono::hours kQuarantineAge{4};
inline constexpr std::chrono::hours kQueuedFileAge{1};

// Runs the sweep at start and then at a fixed period on the given executor. Each round first
// releases the outside-link uploads never attached within `unattached_grace`, so that the same
// round removes their files.
class RemovalSweeper {
 public:
  RemovalSweeper(const ObjectStore& objects, boost::asio::any_io_executor executor,
                 std::chrono::seconds unattached_grace, std::chrono::milliseconds period = std::chrono::seconds(5));
  void start();
  void stop();

 private:
  void schedule();

  const ObjectStore& objects_;
  boost::asio::steady_timer timer_;
  std::chrono::seconds unattached_grace_;
  std::chrono::milliseconds period_;
};

}  // namespace veridraft::storage
