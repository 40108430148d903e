#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <functional>
#include <string>
#include <string_view>

struct pg_conn;

namespace veridraft::realtime {

// One dedicated PostgreSQL connection that LISTENs on a channel, driven by Asio: it waits on
// libpq's socket, never polls. When the connection drops it reconnects with a growing back-off
// (logged under [realtime-peers]). Handlers run on the listener's strand, one at a time.
class NotifyListener {
 public:
  struct Handlers {
    std::function<void()> connected;                     // after each successful LISTEN
    std::function<void(std::string_view)> notification;  // one payload
  };

  // `channel` must be a plain SQL identifier (it is a constant of this program).
  NotifyListener(boost::asio::strand<boost::asio::any_io_executor> strand, std::string url, std::string channel,
                 Handlers handlers);
  NotifyListener(const NotifyListener&) = delete;
  NotifyListener& operator=(const NotifyListener&) = delete;

  void start();
  // Stops waiting and reconnecting; safe from any thread.
  void stop();

 private:
  struct Connection;
  boost::asio::awaitable<void> run();
  boost::asio::awaitable<bool> connect(Connection& connection);
  boost::asio::awaitable<void> listen(Connection& connection);

  boost::asio::strand<boost::asio::any_io_executor> strand_;
  std::string url_;
  std::string channel_;
  Handlers handlers_;
  boost::asio::steady_timer retry_;
  boost::asio::posix::stream_descriptor* waiting_ = nullptr;  // on the strand
  bool stopping_ = false;                                     // on the strand
};

}  // namespace veridraft::realtime
