#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/sqlite_connection.hpp"

namespace veridraft::db {

// A small pool of connections to one database (SQLite file or PostgreSQL server), handing out
// one connection per transaction. Thread-safe.
class Database {
 public:
  // "sqlite:PATH" or "postgres://…" (also "postgresql://…"). Throws DbError when it cannot
  // connect, std::invalid_argument for any other form. Statements longer than
  // `statement_timeout` (0: no limit) fail with DbError 57014.
  Database(const std::string& url, std::size_t pool_size, ConstraintNamer namer = {},
           std::chrono::milliseconds statement_timeout = {});
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  Dialect dialect() const { return dialect_; }

  // Connections of the pool: how many exist, how many are free, and how many callers wait for one.
  struct PoolUse {
    std::size_t size = 0, idle = 0, waiting = 0;
  };
  PoolUse pool_use();

  // Told the duration of every transaction (the server's metrics). Set before serving.
  void observe_transactions(std::function<void(std::chrono::microseconds)> observer) {
    observer_ = std::move(observer);
  }

  // Runs work(connection) in one transaction: committed when it returns, rolled back when it
  // throws (the exception passes on). SQLite write transactions run one at a time.
  template <class Work>
  auto transaction(Work&& work, bool write = true) -> decltype(work(std::declval<Connection&>()));

 private:
  class Lease {
   public:
    Lease(Database& owner, std::unique_ptr<Connection> connection)
        : owner_(&owner), connection_(std::move(connection)) {}
    Lease(Lease&&) = default;
    ~Lease();
    Connection& operator*() { return *connection_; }
    // Drops a connection left in an unknown state; the pool opens a fresh one in its place.
    void discard() { connection_.reset(); }

   private:
    Database* owner_;
    std::unique_ptr<Connection> connection_;
  };

  // Tells the observer how long the transaction took, however it ended.
  class Timing {
   public:
    explicit Timing(const Database& owner) : owner_(owner), began_(std::chrono::steady_clock::now()) {}
    Timing(const Timing&) = delete;
    Timing& operator=(const Timing&) = delete;
    ~Timing() {
      if (owner_.observer_) {
        owner_.observer_(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began_));
      }
    }

   private:
    const Database& owner_;
    std::chrono::steady_clock::time_point began_;
  };

  Lease lease();
  void give_back(std::unique_ptr<Connection> connection);
  std::unique_ptr<Connection> open() const;

  Dialect dialect_;
  std::string target_;
  ConstraintNamer namer_;
  std::chrono::milliseconds statement_timeout_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::size_t pool_size_ = 0;
  std::size_t waiting_ = 0;
  std::mutex writer_;
  std::function<void(std::chrono::microseconds)> observer_;
};

template <class Work>
auto Database::transaction(Work&& work, bool write) -> decltype(work(std::declval<Connection&>())) {
  const Timing timing{*this};
  std::unique_lock<std::mutex> writer{writer_, std::defer_lock};
  if (write && dialect_ == Dialect::sqlite) writer.lock();
  Lease connection = lease();
  (*connection).exec_script(dialect_ == Dialect::sqlite && write ? "BEGIN IMMEDIATE" : "BEGIN");
  try {
    if constexpr (std::is_void_v<decltype(work(*connection))>) {
      work(*connection);
      (*connection).exec_script("COMMIT");
    } else {
      auto result = work(*connection);
      (*connection).exec_script("COMMIT");
      return result;
    }
  } catch (...) {
    try {
      (*connection).exec_script("ROLLBACK");
    } catch (...) {
      connection.discard();  // a connection in an unknown state is not reused
    }
    throw;
  }
}

}  // namespace veridraft::db
