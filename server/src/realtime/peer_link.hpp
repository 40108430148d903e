#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "db/connection.hpp"
#include "realtime/hub.hpp"
#include "realtime/notify_listener.hpp"
#include "realtime/peer_message.hpp"

namespace veridraft::realtime {

// Joins this instance's hub to the other instances on the same PostgreSQL database through
// LISTEN/NOTIFY: local broadcasts, presence changes and row changes go out on one channel, and
// the other instances' events come in and are fanned out locally. Instances greet each other
// with a sync on (re)connecting, say alive every few seconds and bye when they stop; an
// instance not heard from for kPeerSilence loses its presences.
//
// Publishing runs on its own thread with its own connection, in order, a transaction per batch
// (a long message goes as consecutive pieces of one transaction).
class PeerLink : public PeerRelay {
 public:
  static constexpr std::string_view kChannel = "veridraft_realtime";
  static constexpr auto kAliveEvery = std::chrono::seconds(10);
  static constexpr auto kPeerSilence = std::chrono::seconds(35);

  PeerLink(Hub& hub, const boost::asio::any_io_executor& executor, std::string database_url);
  PeerLink(const PeerLink&) = delete;
  PeerLink& operator=(const PeerLink&) = delete;
  ~PeerLink() override;

  void start();
  // Says bye, sends what is queued and stops listening. Blocks for at most a few seconds.
  void stop();

  void publish(PeerMessage message) override;
  const std::string& instance() const { return instance_; }

 private:
  void received(std::string_view notification);  // on strand_
  void connected();                              // on strand_
  boost::asio::awaitable<void> keep_alive();
  void send_loop();
  bool send(const std::deque<std::vector<std::string>>& batch);

  Hub& hub_;
  const std::string instance_;
  const std::string url_;
  boost::asio::strand<boost::asio::any_io_executor> strand_;
  NotifyListener listener_;

  // On strand_.
  PieceAssembler assembler_;
  struct Peer {
    std::chrono::steady_clock::time_point heard;
    std::uint64_t seq = 0;
  };
  std::map<std::string, Peer> peers_;
  bool stopping_ = false;
  boost::asio::steady_timer alive_timer_;

  // The outgoing queue, each entry the NOTIFY payloads of one message.
  std::mutex queue_mutex_;
  std::condition_variable queue_ready_;
  std::deque<std::vector<std::string>> queue_;
  std::uint64_t next_seq_ = 1;
  std::size_t dropped_ = 0;
  bool closing_ = false;
  std::unique_ptr<db::Connection> connection_;  // on the sender thread
  std::thread sender_;
};

}  // namespace veridraft::realtime
