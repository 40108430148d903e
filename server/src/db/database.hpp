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
  std::mutex writer_;
};

template <class Work>
auto Database::transaction(Work&& work, bool write) -> decltype(work(std::declval<Connection&>())) {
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
