/*
 * Runs one realtime WebSocket connection on its own strand. start() accepts the upgrade, then
 * loops reading frames, decoding them for the session's framing and passing each one to the hub.
 * When the read fails, it marks the session closing and tells the hub. send() posts frames onto
 * the strand, into an outbox. write_next keeps at most one async_write in flight and drains the
 * outbox in order. A client whose outbox passes the frame or byte limit is closed. Process-wide
 * atomics count the open sockets and the queued bytes for metrics.
 */
#include "realtime/session.hpp"

#include <spdlog/spdlog.h>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <chrono>

#include "realtime/hub.hpp"

namespace veridraft::realtime {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {

// Gives each session a process-unique id, starting at 1.
std::atomic<std::uint64_t> next_id{1};
// Read only by the metrics scrape: relaxed order is enough.
std::atomic<std::size_t> open_sockets{0};
// The sum of queued_bytes_ over all live sessions. It is raised when a frame is queued and lowered
// when the frame is written or the session is destroyed.
std::atomic<std::size_t> queued_total{0};
// A client that falls this far behind is dropped rather than buffered without bound.
constexpr std::size_t kMaxQueuedFrames = 4096;
// Atomic because limit_queued_bytes may set it while sessions on other threads read it.
std::atomic<std::size_t> max_queued_bytes{16 * 1024 * 1024};
constexpr std::size_t kMaxFrameBytes = 1 << 20;
// Clients send a heartbeat every 25 s; silence for two of them ends the socket (and its presence).
constexpr auto kIdleTimeout = std::chrono::seconds(55);

// Moves the socket onto the strand (arguments are read before the handle is released).
asio::ip::tcp::socket on_strand(asio::ip::tcp::socket& socket, const asio::strand<asio::any_io_executor>& strand) {
  // The protocol is read before release(), because after release the old socket object no longer
  // holds the handle.
  const auto protocol = socket.local_endpoint().protocol();
  return asio::ip::tcp::socket(strand, protocol, socket.release());
}

}  // namespace

// strand_ is declared before socket_, so it is built first. on_strand depends on that order.
Session::Session(asio::ip::tcp::socket&& socket, Vsn vsn, std::string apikey, Hub& hub)
    : strand_(asio::make_strand(socket.get_executor())),
      socket_(on_strand(socket, strand_)),
      vsn_(vsn),
      apikey_(std::move(apikey)),
      hub_(hub),
      id_(next_id++) {
  open_sockets.fetch_add(1, std::memory_order_relaxed);
}

Session::~Session() {
  // Frames still queued at destruction are taken off the global total, so the metric does not
  // drift upward.
  open_sockets.fetch_sub(1, std::memory_order_relaxed);
  queued_total.fetch_sub(queued_bytes_, std::memory_order_relaxed);
}

Session::Totals Session::totals() {
  return {open_sockets.load(std::memory_order_relaxed), queued_total.load(std::memory_order_relaxed)};
}

void Session::start(beast::http::request<beast::http::string_body> upgrade) {
  asio::co_spawn(
      strand_,
      [self = shared_from_this(), upgrade = std::move(upgrade)]() mutable -> asio::awaitable<void> {
        // as_tuple turns errors into values, so a failed accept or read ends the coroutine without
        // an exception.
        constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);
        auto& socket = self->socket_;
        // The tcp_stream's own timer is switched off. The WebSocket timeouts below take over the
        // timing.
        beast::get_lowest_layer(socket).expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = std::chrono::seconds(30);
        timeouts.idle_timeout = kIdleTimeout;
        // With pings off, the 55 s idle timeout counts only silence from the client, so missed
        // heartbeats end the socket.
        timeouts.keep_alive_pings = false;
        socket.set_option(timeouts);
        socket.read_message_max(kMaxFrameBytes);
        // The upgrade request that the router already read is handed to the accept. A failure
        // leaves without notifying the hub.
        auto [accept_error] = co_await socket.async_accept(upgrade, use_tuple);
        if (accept_error) co_return;
        beast::flat_buffer buffer;
        for (;;) {
          auto [read_error, bytes] = co_await socket.async_read(buffer, use_tuple);
          if (read_error) break;
          const std::string_view frame{static_cast<const char*>(buffer.data().data()), buffer.size()};
          // Text frames are decoded with the session's framing. Binary frames are decoded as
          // broadcast pushes whatever the version.
          auto message = socket.got_text() ? decode_text(frame, self->vsn_) : decode_binary(frame);
          // The buffer is emptied before the next read, so frames never run together. Frames that
          // fail to decode are skipped silently.
          buffer.consume(buffer.size());
          if (!message) continue;
          try {
            self->hub_.handle(self, std::move(*message));
          } catch (const std::exception& error) {
            spdlog::warn("[realtime] message failed: {}", error.what());
          }
        }
        // closing_ is set before the hub is told of the disconnect, so any sends made during or
        // after it are discarded on the strand.
        self->closing_ = true;
        self->hub_.disconnected(*self);
      },
      asio::detached);
}

void Session::limit_queued_bytes(std::size_t bytes) { max_queued_bytes = bytes; }

// The check runs on the strand. With the 16 MiB default, 10 MiB already queued plus a 7 MiB frame
// gives 17 MiB, which is more than the limit. The client is then closed rather than queued.
// Reaching 4096 frames closes the client as well.
void Session::send(Frame frame) {
  asio::post(strand_, [self = shared_from_this(), frame = std::move(frame)]() mutable {
    if (self->closing_) return;
    if (self->outbox_.size() >= kMaxQueuedFrames || self->queued_bytes_ + frame->size() > max_queued_bytes) {
      spdlog::warn("[realtime] dropping a client that stopped reading ({} frames, {} bytes waiting)",
                   self->outbox_.size(), self->queued_bytes_);
      self->close();
      return;
    }
    self->queued_bytes_ += frame->size();
    queued_total.fetch_add(frame->size(), std::memory_order_relaxed);
    self->outbox_.push_back(std::move(frame));
    // A write already in flight picks up the new frame when it completes. This keeps one
    // async_write active at a time.
    if (!self->writing_) self->write_next();
  });
}

void Session::write_next() {
  if (outbox_.empty() || closing_) {
    writing_ = false;
    return;
  }
  writing_ = true;
  // Every outgoing frame is sent as a text frame.
  socket_.text(true);
  // The socket lives on the strand, so its completions run there too.
  socket_.async_write(asio::buffer(*outbox_.front()),
                      [self = shared_from_this()](beast::error_code error, std::size_t) {
                        // The front frame's bytes are subtracted whether or not the write
                        // succeeded. After an error the loop stops with writing_ cleared.
                        self->queued_bytes_ -= self->outbox_.front()->size();
                        queued_total.fetch_sub(self->outbox_.front()->size(), std::memory_order_relaxed);
                        self->outbox_.pop_front();
                        if (error) {
                          self->writing_ = false;
                          return;
                        }
                        self->write_next();
                      });
}

// Posted to the strand so it can be called from any thread. Calls after the first one do nothing.
// Closing the socket makes the pending read fail, which ends the loop in start().
void Session::close() {
  asio::post(strand_, [self = shared_from_this()] {
    if (self->closing_) return;
    self->closing_ = true;
    beast::error_code ignored;
    beast::get_lowest_layer(self->socket_).socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(self->socket_).socket().close(ignored);
  });
}

// The identity is guarded by a mutex rather than the strand, because the hub may read or replace
// it from other threads. Copies are returned.
api::Caller Session::caller() const {
  std::lock_guard lock{identity_mutex_};
  return caller_;
}

std::string Session::token() const {
  std::lock_guard lock{identity_mutex_};
  return token_;
}

void Session::set_identity(api::Caller caller, std::string token) {
  std::lock_guard lock{identity_mutex_};
  caller_ = std::move(caller);
  token_ = std::move(token);
}

}  // namespace veridraft::realtime
