/*
 * Relays hub events between instances that share a PostgreSQL database. publish stamps each
 * message with this instance's id and a sequence number, splits it into NOTIFY payloads and queues
 * them under queue_mutex_. send_loop on the sender_ thread takes batches of queued messages and
 * sends each batch in one transaction through send. Incoming payloads come from listener_ on
 * strand_ into received, which reassembles pieces, tracks each peer's last sequence and time
 * heard, and forwards the messages to hub_. keep_alive, also on strand_, announces this instance
 * and drops peers gone silent.
 */
#include "realtime/peer_link.hpp"

#include <spdlog/spdlog.h>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "crypto/tokens.hpp"
#include "db/postgres_connection.hpp"

namespace veridraft::realtime {
namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

namespace {

// A batch is one transaction; pieces of one message never straddle two.
constexpr std::size_t kBatchPieces = 256;
// While the database is away, at most this many messages wait; the oldest go first.
constexpr std::size_t kMaxQueued = 20000;
// A failing batch sleeps 300 ms, then 600 ms, and is given up on the third failure, so it is
// retried for at most about 900 ms.
constexpr int kSendAttempts = 3;
constexpr auto kSendRetry = std::chrono::milliseconds(300);

}  // namespace

// instance_ is a fresh random id for each PeerLink, so a restarted process appears to the others
// as a new peer. The listener's handlers run on strand_.
PeerLink::PeerLink(Hub& hub, const asio::any_io_executor& executor, std::string database_url)
    : hub_(hub),
      instance_(crypto::random_uuid()),
      url_(std::move(database_url)),
      strand_(asio::make_strand(executor)),
      listener_(strand_, url_, std::string{kChannel},
                {[this] { connected(); }, [this](std::string_view notification) { received(notification); }}),
      alive_timer_(strand_) {}

PeerLink::~PeerLink() { stop(); }

void PeerLink::start() {
  sender_ = std::thread([this] { send_loop(); });
  listener_.start();
  asio::co_spawn(strand_, keep_alive(), asio::detached);
  spdlog::info("[realtime-peers] instance {} shares realtime through the database", instance_);
}

void PeerLink::stop() {
  {
    std::lock_guard lock{queue_mutex_};
    // A PeerLink never started or already stopped returns here, so the destructor's call after an
    // explicit stop does nothing.
    if (closing_ || !sender_.joinable()) return;
  }
  asio::post(strand_, [this] {
    stopping_ = true;
    alive_timer_.cancel();
  });
  listener_.stop();
  // bye is queued before closing_ is set, because publish refuses messages once closing_ is true.
  publish({.kind = PeerMessage::Kind::bye});
  {
    std::lock_guard lock{queue_mutex_};
    closing_ = true;
  }
  queue_ready_.notify_all();
  // send_loop returns only after the queue is empty, so the join waits until bye and everything
  // before it have been tried once more.
  sender_.join();
}

void PeerLink::publish(PeerMessage message) {
  std::lock_guard lock{queue_mutex_};
  if (closing_) return;
  message.origin = instance_;
  // The sequence is assigned under the lock, so queue order matches sequence order. It starts at 1
  // because a seq of 0 in Peer means unknown.
  message.seq = next_seq_++;
  queue_.push_back(split_for_notify(encode(message), instance_, message.seq));
  // The cap counts messages, not pieces. The warning fires on the 1st, 1001st, 2001st… drop and
  // prints the count after it, for example 1 and then 1001.
  if (queue_.size() > kMaxQueued) {
    queue_.pop_front();
    if (dropped_++ % 1000 == 0) {
      spdlog::warn("[realtime-peers] the database does not take messages; {} dropped so far", dropped_);
    }
  }
  queue_ready_.notify_one();
}

void PeerLink::send_loop() {
  std::unique_lock lock{queue_mutex_};
  for (;;) {
    queue_ready_.wait(lock, [this] { return closing_ || !queue_.empty(); });
    if (queue_.empty()) return;
    std::deque<std::vector<std::string>> batch;
    std::size_t pieces = 0;
    // Only whole messages are taken, so a batch can exceed 256 pieces by the last message: 250
    // pieces plus a 10-piece message makes 260.
    while (!queue_.empty() && pieces < kBatchPieces) {
      pieces += queue_.front().size();
      batch.push_back(std::move(queue_.front()));
      queue_.pop_front();
    }
    // closing_ is read under the lock; during shutdown a failed batch is not retried.
    const bool closing = closing_;
    // The lock is released during database work so publish never waits on the network.
    lock.unlock();
    for (int attempt = 1; !send(batch); ++attempt) {
      if (attempt >= kSendAttempts || closing) {
        spdlog::warn("[realtime-peers] {} messages to other instances lost", batch.size());
        break;
      }
      std::this_thread::sleep_for(kSendRetry * attempt);
    }
    lock.lock();
  }
}

// The connection is opened lazily and dropped on any failure, so the next attempt reconnects.
// PostgreSQL delivers a transaction's notifications only at commit, in order, so the pieces of one
// message arrive together. A distinct seq or piece header keeps identical payloads from being
// merged.
bool PeerLink::send(const std::deque<std::vector<std::string>>& batch) {
  try {
    if (!connection_) connection_ = db::open_postgres(url_);
    const auto channel = db::Param::of(std::string{kChannel});
    connection_->exec_script("BEGIN");
    for (const auto& pieces : batch) {
      for (const auto& piece : pieces) connection_->exec("SELECT pg_notify($1, $2)", {channel, db::Param::of(piece)});
    }
    connection_->exec_script("COMMIT");
    return true;
  } catch (const std::exception& error) {
    spdlog::warn("[realtime-peers] publishing to other instances failed: {}", error.what());
    connection_.reset();
    return false;
  }
}

void PeerLink::connected() {
  // What arrived before the connection dropped may be incomplete, and the others may have
  // changed their presences meanwhile: start over and ask them.
  assembler_ = PieceAssembler{};
  // A seq of 0 stops the loss warning from counting the gap across the outage.
  for (auto& [origin, peer] : peers_) peer.seq = 0;
  publish({.kind = PeerMessage::Kind::sync});
}

void PeerLink::received(std::string_view notification) {
  const auto text = assembler_.add(notification);
  if (!text) return;
  auto message = decode_peer_message(*text);
  if (!message) {
    spdlog::debug("[realtime-peers] ignored a notification that is not a peer message");
    return;
  }
  if (message->origin == instance_) return;
  auto [found, fresh] = peers_.try_emplace(message->origin);
  auto& peer = found->second;
  if (fresh) {
    spdlog::info("[realtime-peers] instance {} is here", message->origin);
  } else if (peer.seq != 0 && message->seq > peer.seq + 1) {
    spdlog::warn("[realtime-peers] {} messages from instance {} were lost", message->seq - peer.seq - 1,
                 message->origin);
  }
  peer.heard = Clock::now();
  peer.seq = message->seq;

  switch (message->kind) {
    case PeerMessage::Kind::sync:
      hub_.publish_state();
      break;
    case PeerMessage::Kind::alive:
      // An instance we had given up on (or never heard greet): ask for its presences.
      if (fresh) publish({.kind = PeerMessage::Kind::sync});
      break;
    case PeerMessage::Kind::bye:
      spdlog::info("[realtime-peers] instance {} stopped", message->origin);
      hub_.drop_instance(message->origin);
      // The peer is erased last; found stays valid until then.
      peers_.erase(found);
      break;
    default:
      // broadcast, track, untrack, state and change messages go to the hub unchanged.
      hub_.apply(*message);
  }
}

asio::awaitable<void> PeerLink::keep_alive() {
  for (;;) {
    alive_timer_.expires_after(kAliveEvery);
    co_await alive_timer_.async_wait(asio::as_tuple(asio::use_awaitable));
    // stop cancels the timer; the wait's error is ignored and stopping_ decides.
    if (stopping_) co_return;
    publish({.kind = PeerMessage::Kind::alive});
    const auto now = Clock::now();
    for (auto it = peers_.begin(); it != peers_.end();) {
      // With alive every 10 s, a 35 s limit drops a peer only after three announcements in a row
      // are missed.
      if (now - it->second.heard <= kPeerSilence) {
        ++it;
        continue;
      }
      spdlog::warn("[realtime-peers] instance {} went silent; dropping its presences", it->first);
      hub_.drop_instance(it->first);
      it = peers_.erase(it);
    }
  }
}

}  // namespace veridraft::realtime
