#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "api/change_listener.hpp"
#include "api/service_context.hpp"

// Webhook deliveries. Committed changes to a project's rows become events ("<table>.<insert|
// update|remove>", with the row ids) queued for the project's active subscriptions whose verb
// filters name them ("*" names all); a worker thread sends them, signed, and retries failures
// with growing waits. Each attempt is a ledger row of the subscription's Agent.
namespace veridraft::agents {

struct WebhookSettings {
  std::chrono::seconds poll{5};         // how often due deliveries are looked for
  std::chrono::seconds retry_base{10};  // the first retry's wait; each further one waits 4 times longer
  int max_attempts = 6;
  long timeout_seconds = 10;
  // Test-only: http:// URLs and loopback receivers are let through.
  bool allow_loopback = false;
};

// Queues events for matching subscriptions. Failures are logged ("webhook"), never thrown.
class WebhookEvents final : public api::ChangeListener {
 public:
  explicit WebhookEvents(db::Database& database) : database_(database) {}
  void on_change(const api::RowChange& change) override;

 private:
  db::Database& database_;
};

// Sends due deliveries on a thread of its own, so slow receivers never hold up requests.
class WebhookDispatcher {
 public:
  WebhookDispatcher(db::Database& database, api::Keys keys, WebhookSettings settings);
  ~WebhookDispatcher();
  WebhookDispatcher(const WebhookDispatcher&) = delete;
  WebhookDispatcher& operator=(const WebhookDispatcher&) = delete;
  void start();
  void stop();
  // Sends what is due now; answers how many attempts were made. Throws db::DbError.
  std::size_t deliver_due();

 private:
  db::Database& database_;
  const api::Keys keys_;
  const WebhookSettings settings_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace veridraft::agents
