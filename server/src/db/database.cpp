/*
 * Builds the pool eagerly by opening every connection in the constructor, so a database that
 * cannot be reached fails at start-up. lease blocks on the condition variable until a connection
 * is idle. The Lease hands its connection back through give_back when destroyed, or opens a
 * replacement if it was discarded, which keeps the pool at its size.
 */
#include "db/database.hpp"

#include <stdexcept>

#include "db/postgres_connection.hpp"

namespace veridraft::db {

Database::Database(const std::string& url, std::size_t pool_size, ConstraintNamer namer,
                   std::chrono::milliseconds statement_timeout)
    : namer_(std::move(namer)), statement_timeout_(statement_timeout) {
  if (url.starts_with("sqlite:")) {
    dialect_ = Dialect::sqlite;
    // Drops the seven-character prefix, so sqlite:/data/app.db opens /data/app.db; PostgreSQL URLs
    // are passed whole.
    target_ = url.substr(7);
  } else if (url.starts_with("postgres://") || url.starts_with("postgresql://")) {
    dialect_ = Dialect::postgres;
    target_ = url;
  } else {
    throw std::invalid_argument("--database: expected sqlite:PATH or postgres://…");
  }
  // A size of 0 would leave lease waiting forever, so at least one connection is kept.
  pool_size_ = std::max<std::size_t>(pool_size, 1);
  for (std::size_t i = 0; i < pool_size_; ++i) idle_.push_back(open());
}

Database::PoolUse Database::pool_use() {
  const std::lock_guard lock{mutex_};
  return {pool_size_, idle_.size(), waiting_};
}

std::unique_ptr<Connection> Database::open() const {
  return dialect_ == Dialect::sqlite ? open_sqlite(target_, namer_, statement_timeout_)
                                     : open_postgres(target_, statement_timeout_);
}

Database::Lease Database::lease() {
  std::unique_lock lock{mutex_};
  // waiting_ counts the callers blocked here, for pool_use.
  ++waiting_;
  available_.wait(lock, [&] { return !idle_.empty(); });
  --waiting_;
  auto connection = std::move(idle_.back());
  idle_.pop_back();
  return Lease{*this, std::move(connection)};
}

Database::Lease::~Lease() {
  if (connection_) {
    owner_->give_back(std::move(connection_));
    return;
  }
  try {
    owner_->give_back(owner_->open());
  } catch (const std::exception&) {
    // The pool runs one short until the database is back; the next discard retries.
  }
}

void Database::give_back(std::unique_ptr<Connection> connection) {
  {
    std::lock_guard lock{mutex_};
    idle_.push_back(std::move(connection));
  }
  // Notified after the lock is released, so the woken waiter can take the mutex at once.
  available_.notify_one();
}

}  // namespace veridraft::db
