#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "api/caller.hpp"
#include "realtime/wire.hpp"

namespace veridraft::realtime {

class Hub;

// One realtime WebSocket: reads frames and hands them to the hub, writes what the hub sends in
// order. send() and close() may be called from any thread.
class Session : public std::enable_shared_from_this<Session> {
 public:
  using Frame = std::shared_ptr<const std::string>;

  Session(boost::asio::ip::tcp::socket&& socket, Vsn vsn, std::string apikey, Hub& hub);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Open sockets and the bytes waiting in all their outboxes, over the whole process (metrics).
  struct Totals {
    std::size_t sockets = 0, queued_bytes = 0;
  };
  static Totals totals();

  // Accepts the upgrade and runs until the socket closes.
  void start(boost::beast::http::request<boost::beast::http::string_body> upgrade);
  void send(Frame frame);
  void send(const Message& message) { send(std::make_shared<const std::string>(encode(message, vsn_))); }
  void close();

  // Bytes of frames one socket may have waiting to be sent: a client that stops reading is
  // dropped when it is reached, rather than buffered without bound. Set once at start.
  static void limit_queued_bytes(std::size_t bytes);

  Vsn vsn() const { return vsn_; }
  const std::string& apikey() const { return apikey_; }
  std::uint64_t id() const { return id_; }

  // The caller the last valid access token names (anonymous until a token arrives).
  api::Caller caller() const;
  std::string token() const;
  void set_identity(api::Caller caller, std::string token);

 private:
  void write_next();

  boost::asio::strand<boost::asio::any_io_executor> strand_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> socket_;
  Vsn vsn_;
  std::string apikey_;
  Hub& hub_;
  std::uint64_t id_;
  std::deque<Frame> outbox_;      // on the strand
  std::size_t queued_bytes_ = 0;  // on the strand
  bool writing_ = false;          // on the strand
  bool closing_ = false;          // on the strand
  mutable std::mutex identity_mutex_;
  api::Caller caller_;
  std::string token_;
};

}  // namespace veridraft::realtime
