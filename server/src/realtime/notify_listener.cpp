/*
 * Keeps one libpq connection listening on a channel, passes each notification payload to the
 * handlers, and reconnects after any failure. run loops on the strand. Each round builds a
 * Connection, connect drives libpq's non-blocking connect by awaiting readiness of its socket, and
 * listen sends LISTEN, waits for its result, then reads notifications until the socket fails or
 * the connection is lost. Between rounds the retry timer waits, with a delay that doubles from 250
 * ms up to 8 s. stop posts to the strand, sets stopping_, and cancels the retry timer and
 * whichever borrowed socket waiting_ points at, so the coroutine wakes and leaves.
 */
#include "realtime/notify_listener.hpp"

#include <libpq-fe.h>
#include <spdlog/spdlog.h>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>
#include <chrono>
#include <exception>

namespace veridraft::realtime {
namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;
using Descriptor = asio::posix::stream_descriptor;

namespace {

constexpr auto kFirstRetry = std::chrono::milliseconds(250);
constexpr auto kLongestRetry = std::chrono::seconds(8);
constexpr auto kConnectTimeout = std::chrono::seconds(10);
// Awaited operations return their error code in a tuple instead of throwing, so a cancellation
// from stop comes back as an ordinary result that the loops check.
constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);

// libpq owns its socket: the descriptor only borrows it and must not close it.
class Borrowed {
 public:
  // Publishes the descriptor through the listener's waiting_ so stop can cancel its pending wait;
  // connect and listen never keep two of these alive at once.
  Borrowed(const asio::any_io_executor& executor, int fd, Descriptor*& waiting)
      : socket_(executor, fd), waiting_(waiting) {
    waiting_ = &socket_;
  }
  Borrowed(const Borrowed&) = delete;
  Borrowed& operator=(const Borrowed&) = delete;
  // waiting_ is cleared first so stop never cancels a destroyed descriptor; release() gives the fd
  // back unclosed, leaving PQfinish to close it.
  ~Borrowed() {
    waiting_ = nullptr;
    socket_.release();
  }
  Descriptor& operator*() { return socket_; }

 private:
  Descriptor socket_;
  Descriptor*& waiting_;
};

// A null handle only comes from PQconnectStartParams failing to allocate; libpq's messages end in
// a newline, which the trim removes for one-line logs.
std::string last_error(PGconn* handle) {
  std::string text = handle ? PQerrorMessage(handle) : "out of memory";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

// Owns the PGconn of one attempt; leaving run's inner block calls PQfinish. error carries the
// reason run logs, and listened tells run that LISTEN succeeded.
struct NotifyListener::Connection {
  PGconn* handle = nullptr;
  std::string error;
  bool listened = false;
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (handle) PQfinish(handle);
  }
};

NotifyListener::NotifyListener(asio::strand<asio::any_io_executor> strand, std::string url, std::string channel,
                               Handlers handlers)
    : strand_(std::move(strand)),
      url_(std::move(url)),
      channel_(std::move(channel)),
      handlers_(std::move(handlers)),
      retry_(strand_) {}

void NotifyListener::start() {
  asio::co_spawn(strand_, run(), [](const std::exception_ptr& failure) {
    if (!failure) return;
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& error) {
      spdlog::error("[realtime-peers] the listener stopped: {}", error.what());
    }
  });
}

void NotifyListener::stop() {
  asio::post(strand_, [this] {
    stopping_ = true;
    retry_.cancel();
    if (waiting_) waiting_->cancel();
  });
}

asio::awaitable<void> NotifyListener::run() {
  // Each failed round logs the current delay and then doubles it: 250, 500, 1000, 2000, 4000,
  // 8000, 8000 ms and so on.
  auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(kFirstRetry);
  while (!stopping_) {
    {
      Connection connection;
      if (co_await connect(connection)) {
        co_await listen(connection);
        // A connection that worked starts the back-off afresh.
        if (connection.listened) delay = kFirstRetry;
      }
      // A stop during connect or listen ends the loop without logging or waiting.
      if (stopping_) break;
      spdlog::warn("[realtime-peers] LISTEN connection {}; retrying in {} ms",
                   connection.error.empty() ? "lost" : connection.error, delay.count());
    }
    retry_.expires_after(delay);
    // stop cancels this wait; the while condition then sees stopping_ and exits.
    co_await retry_.async_wait(use_tuple);
    delay = std::min<std::chrono::milliseconds>(delay * 2, kLongestRetry);
  }
}

// The third argument 1 makes libpq expand the URL given as dbname into its parameters. With
// keepalives idle 10 s, interval 5 s and count 3, a silent peer is given up roughly 10 + 3 × 5 =
// 25 s after traffic stops.
asio::awaitable<bool> NotifyListener::connect(Connection& connection) {
  // The URL's own settings come first; ours name the connection and detect a dead peer.
  const char* const keys[] = {
      "dbname", "application_name", "keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count",
      nullptr};
  const char* const values[] = {url_.c_str(), "veridraft-realtime", "1", "10", "5", "3", nullptr};
  connection.handle = PQconnectStartParams(keys, values, 1);
  auto* handle = connection.handle;
  if (!handle || PQstatus(handle) == CONNECTION_BAD) {
    connection.error = "failed: " + last_error(handle);
    co_return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + kConnectTimeout;
  // libpq's non-blocking connect starts by waiting for the socket to become writable before the
  // first PQconnectPoll.
  auto poll = PGRES_POLLING_WRITING;
  while (poll != PGRES_POLLING_OK) {
    if (poll == PGRES_POLLING_FAILED) {
      connection.error = "failed: " + last_error(handle);
      co_return false;
    }
    // The socket may change between steps (another address of the host), so each step waits anew.
    Borrowed socket{strand_, PQsocket(handle), waiting_};
    // Every step uses the same absolute deadline, so the 10 s bound covers the whole connect, not
    // each step.
    asio::steady_timer timer{strand_, deadline};
    const auto kind = poll == PGRES_POLLING_READING ? Descriptor::wait_read : Descriptor::wait_write;
    // The || operator returns a variant whose index tells which wait finished first and cancels
    // the other; index 1 is the timer.
    const auto outcome = co_await ((*socket).async_wait(kind, use_tuple) || timer.async_wait(use_tuple));
    if (stopping_) co_return false;
    if (outcome.index() == 1) {
      connection.error = "failed: timed out";
      co_return false;
    }
    poll = PQconnectPoll(handle);
  }
  co_return true;
}

asio::awaitable<void> NotifyListener::listen(Connection& connection) {
  auto* handle = connection.handle;
  const auto fail = [&connection, handle](std::string what) {
    connection.error = what + " (" + last_error(handle) + ")";
  };
  // Non-blocking mode keeps PQsendQuery and PQflush from stalling the strand; output left unsent
  // is pushed by the flush loop below.
  PQsetnonblocking(handle, 1);
  const std::string sql = "LISTEN " + channel_;
  if (!PQsendQuery(handle, sql.c_str())) co_return fail("LISTEN");
  Borrowed socket{strand_, PQsocket(handle), waiting_};
  int flushed = 0;
  // PQflush returns 1 while data is still queued, 0 once all is sent and -1 on failure.
  while ((flushed = PQflush(handle)) == 1) {
    const auto [error] = co_await (*socket).async_wait(Descriptor::wait_write, use_tuple);
    // Returning with error still empty makes run log the connection as "lost".
    if (error || stopping_) co_return;
  }
  if (flushed < 0) co_return fail("LISTEN");
  for (;;) {
    if (!PQconsumeInput(handle)) co_return fail("LISTEN");
    // Once PQisBusy is false the whole LISTEN result has been read and PQgetResult will not block.
    if (!PQisBusy(handle)) break;
    const auto [error] = co_await (*socket).async_wait(Descriptor::wait_read, use_tuple);
    if (error || stopping_) co_return;
  }
  bool listening = false;
  // Results are drained until PQgetResult returns null, which ends the query; any COMMAND_OK among
  // them counts as listening.
  while (PGresult* result = PQgetResult(handle)) {
    listening = listening || PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
  }
  if (!listening) co_return fail("LISTEN");
  connection.listened = true;
  spdlog::info("[realtime-peers] listening for other instances");
  if (handlers_.connected) handlers_.connected();

  for (;;) {
    // Notifications read together with the LISTEN result are already queued, so they are delivered
    // before the first wait. A throwing handler is logged and the rest still run, and each notice
    // is freed with PQfreemem.
    while (PGnotify* notice = PQnotifies(handle)) {
      try {
        handlers_.notification(notice->extra);
      } catch (const std::exception& error) {
        spdlog::warn("[realtime-peers] a message from another instance failed: {}", error.what());
      }
      PQfreemem(notice);
    }
    const auto [error] = co_await (*socket).async_wait(Descriptor::wait_read, use_tuple);
    if (stopping_) co_return;
    if (error) co_return fail("wait");
    // After readiness, PQconsumeInput moves the data into libpq's queue; a failure there or a bad
    // status means the server is gone.
    if (!PQconsumeInput(handle) || PQstatus(handle) != CONNECTION_OK) co_return fail("lost");
  }
}

}  // namespace veridraft::realtime
