/*
 * Queues and delivers signed webhook events for project changes. WebhookEvents::on_change turns a
 * row change into one pending webhook_deliveries row for each matching active subscription of each
 * affected project. WebhookDispatcher runs a worker thread that repeatedly claims due deliveries
 * under a time lease and rechecks that each subscription may still deliver. It then POSTs the body
 * with signature and event headers and records the outcome in both the delivery row and the Agent
 * ledger. Failed attempts are retried with a wait that grows fourfold each time, until
 * max_attempts is reached.
 */
#include "agents/webhook_outbox.hpp"

#include <netinet/in.h>
#include <spdlog/spdlog.h>
#include <boost/asio/ip/address.hpp>
#include <boost/json.hpp>

#include <cstring>
#include <set>

#include "agents/agent_access.hpp"
#include "agents/delivery_address.hpp"
#include "agents/ledger.hpp"
#include "agents/webhook_signature.hpp"
#include "auth/outgoing_http.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"
#include "schema/catalog.hpp"

namespace veridraft::agents {
namespace json = boost::json;
using db::Param;

namespace {

// At most this many deliveries are claimed per round; the rest wait for the next poll.
constexpr int kClaimLimit = 20;
// A claimed delivery is left alone by other instances for this long.
constexpr auto kClaimLease = std::chrono::minutes(2);

// Any kind other than insert and update is named remove; this name forms the second half of the
// event verb.
std::string_view kind_name(api::RowChange::Kind kind) {
  switch (kind) {
    case api::RowChange::Kind::insert:
      return "insert";
    case api::RowChange::Kind::update:
      return "update";
    default:
      return "remove";
  }
}

// The projects the changed rows belong to.
std::set<std::string> projects_of(db::Connection& connection, const api::RowChange& change) {
  std::set<std::string> projects;
  // A change to projects names the projects by its own ids, so no query is needed.
  if (change.table == "projects") return {change.ids.begin(), change.ids.end()};
  // Removed rows no longer exist, so their project comes from the project_id cells captured in
  // removed_rows; rows with a null project_id add nothing.
  if (change.kind == api::RowChange::Kind::remove) {
    for (const auto& [id, cells] : change.removed_rows) {
      if (const auto found = cells.find("project_id"); found != cells.end() && found->second) {
        projects.insert(*found->second);
      }
    }
    return projects;
  }
  // The table name comes from the catalog, never from a request.
  for (const auto& id : change.ids) {
    // Runs one query per changed id and skips ids whose row is gone or has a null project_id; the
    // set merges ids that share a project.
    const auto rows = connection.exec("SELECT project_id FROM " + change.table + " WHERE id = $1", {Param::of(id)});
    if (!rows.empty() && rows.rows[0][0]) projects.insert(*rows.rows[0][0]);
  }
  return projects;
}

// Filters ["projects.update"] match only projects.update, ["*"] match every verb, and a null or
// unparsable filter list matches nothing.
bool verb_wanted(const std::optional<std::string>& filters, const std::string& verb) {
  boost::system::error_code error;
  const auto value = json::parse(filters.value_or("[]"), error);
  if (error || !value.is_array()) return false;
  for (const auto& item : value.as_array()) {
    if (item.is_string() && (item.as_string() == verb || item.as_string() == "*")) return true;
  }
  return false;
}

// The raw sockaddr is copied into the struct for its family before it is read, and the IPv4
// address is converted from network byte order; any family other than IPv4 or IPv6 is refused.
bool peer_allowed(const sockaddr& peer, bool allow_loopback) {
  boost::asio::ip::address address;
  if (peer.sa_family == AF_INET) {
    sockaddr_in in{};
    std::memcpy(&in, &peer, sizeof in);
    address = boost::asio::ip::address_v4(ntohl(in.sin_addr.s_addr));
  } else if (peer.sa_family == AF_INET6) {
    sockaddr_in6 in6{};
    std::memcpy(&in6, &peer, sizeof in6);
    boost::asio::ip::address_v6::bytes_type bytes;
    std::memcpy(bytes.data(), &in6.sin6_addr, bytes.size());
    address = boost::asio::ip::address_v6(bytes);
  } else {
    return false;
  }
  // Loopback is accepted only with allow_loopback; every other address must pass public_address.
  return public_address(address) || (allow_loopback && address.is_loopback());
}

// One claimed delivery: previous_next holds the next_attempt_at read before claiming, and session
// identifies the subscription's Agent for ledger rows.
struct Due {
  std::string id, subscription, verb, body, url, previous_next;
  std::int64_t attempts = 0;
  AgentSession session;
};

// Whether the subscription may still deliver: active and unexpired, its token and Agent valid,
// the project still granted and still visible to its user.
bool still_allowed(db::Connection& connection, const std::string& subscription, clock::TimePoint now) {
  // The inner joins require each related row to exist; an Agent with no expires_at counts as
  // unexpired, and the subscription's user must still be an active member of the project.
  const auto found = connection.exec(
      "SELECT 1 FROM event_subscriptions s JOIN api_tokens t ON t.id = s.credential_id "
      "JOIN agents a ON a.id = s.agent_id JOIN agent_project_grants g ON g.agent_id = s.agent_id "
      "AND g.project_id = s.project_id JOIN project_members pm ON pm.project_id = s.project_id "
      "AND pm.user_id = s.user_id AND pm.status = 'active' "
      "WHERE s.id = $1 AND s.status = 'active' AND s.expires_at > $2 AND t.revoked_at IS NULL "
      "AND t.expires_at > $2 AND a.status = 'active' AND (a.expires_at IS NULL OR a.expires_at > $2)",
      {Param::of(subscription), Param::of(clock::iso(now))});
  return !found.empty();
}

}  // namespace

void WebhookEvents::on_change(const api::RowChange& change) {
  const auto* table = schema::find_table(change.table);
  // Only catalogued tables that are projects or carry a project_id column can map to a project;
  // other changes queue nothing.
  if (!table || (change.table != "projects" && !table->column("project_id"))) return;
  try {
    database_.transaction([&](db::Connection& connection) {
      const auto now = clock::now_iso();
      // Exits early when no active, unexpired subscription exists anywhere, which avoids the
      // per-id project lookups.
      if (connection
              .exec("SELECT 1 FROM event_subscriptions WHERE status = 'active' AND expires_at > $1 LIMIT 1",
                    {Param::of(now)})
              .empty()) {
        return;
      }
      // The verb is table.kind; for example, an update to projects gives projects.update.
      const std::string verb = change.table + "." + std::string{kind_name(change.kind)};
      for (const auto& project : projects_of(connection, change)) {
        const auto subscriptions = connection.exec(
            "SELECT id, verb_filters FROM event_subscriptions WHERE project_id = $1 AND status = 'active' "
            "AND expires_at > $2",
            {Param::of(project), Param::of(now)});
        for (const auto& row : subscriptions.rows) {
          if (!verb_wanted(row[1], verb)) continue;
          const std::string id = crypto::random_uuid();
          json::array ids;
          for (const auto& changed : change.ids) ids.emplace_back(changed);
          // Each matching subscription gets its own delivery id, which is also the event's id in
          // the body, so retries of one delivery send the same body.
          const json::object event{{"id", id},
                                   {"verb", verb},
                                   {"project_id", project},
                                   {"table", change.table},
                                   {"ids", std::move(ids)},
                                   {"occurred_at", now}};
          // New deliveries start pending with zero attempts and are due at once, with
          // next_attempt_at equal to created_at.
          connection.exec(
              "INSERT INTO webhook_deliveries (id, subscription_id, verb, body, status, attempts, next_attempt_at, "
              "created_at) VALUES ($1, $2, $3, $4, 'pending', 0, $5, $5)",
              {Param::of(id), Param::of(row[0].value_or("")), Param::of(verb), Param::of(json::serialize(event)),
               Param::of(now)});
        }
      }
    });
  } catch (const std::exception& error) {
    // Queueing failures are logged and not rethrown, so the caller of on_change is not
    // interrupted.
    spdlog::warn("[webhook] could not queue events of {}: {}", change.table, error.what());
  }
}

WebhookDispatcher::WebhookDispatcher(db::Database& database, api::Keys keys, WebhookSettings settings)
    : database_(database), keys_(std::move(keys)), settings_(settings) {}

WebhookDispatcher::~WebhookDispatcher() { stop(); }

void WebhookDispatcher::start() {
  // The lock is released while deliver_due runs, so stop() can set stopping_ without waiting for a
  // round to finish; a failed round is logged and the loop continues.
  worker_ = std::thread([this] {
    std::unique_lock lock{mutex_};
    while (!stopping_) {
      lock.unlock();
      try {
        deliver_due();
      } catch (const std::exception& error) {
        spdlog::warn("[webhook] delivery round failed: {}", error.what());
      }
      lock.lock();
      // Sleeps up to settings_.poll, but the predicate wakes the worker at once when stop() sets
      // stopping_.
      wake_.wait_for(lock, settings_.poll, [this] { return stopping_; });
    }
  });
}

void WebhookDispatcher::stop() {
  {
    const std::lock_guard lock{mutex_};
    // stopping_ is set under the mutex before notifying, so the worker cannot miss the wake-up
    // between its check and its wait.
    stopping_ = true;
  }
  wake_.notify_all();
  // Joins only a running worker, so calling stop() again, as the destructor does, does nothing
  // more.
  if (worker_.joinable()) worker_.join();
}

std::size_t WebhookDispatcher::deliver_due() {
  const auto now = std::chrono::system_clock::now();
  // Claims the due deliveries by moving their next attempt past the lease.
  auto due = database_.transaction([&](db::Connection& connection) {
    std::vector<Due> claimed;
    const auto rows = connection.exec(
        "SELECT d.id, d.subscription_id, d.verb, d.body, s.url, d.next_attempt_at, d.attempts, s.user_id, "
        "s.agent_id, s.credential_id, a.name, a.kind FROM webhook_deliveries d "
        "JOIN event_subscriptions s ON s.id = d.subscription_id JOIN agents a ON a.id = s.agent_id "
        "WHERE d.status = 'pending' AND d.next_attempt_at <= $1 ORDER BY d.next_attempt_at LIMIT " +
            std::to_string(kClaimLimit),
        {Param::of(clock::iso(now))});
    for (const auto& row : rows.rows) {
      // The update matches only if next_attempt_at still holds the value just read, so when two
      // instances race for a row only one claims it. The new time hides the row for kClaimLease,
      // after which an unfinished delivery becomes due again.
      const auto taken = connection.exec(
          "UPDATE webhook_deliveries SET next_attempt_at = $3 WHERE id = $1 AND next_attempt_at = $2 RETURNING id",
          {Param::of(row[0].value_or("")), Param::of(row[5].value_or("")), Param::of(clock::iso(now + kClaimLease))});
      if (taken.empty()) continue;
      Due item{row[0].value_or(""), row[1].value_or(""), row[2].value_or(""),    row[3].value_or(""),
               row[4].value_or(""), row[5].value_or(""), db::to_integer(row[6]), {}};
      item.session = AgentSession{row[9].value_or(""),  row[7].value_or(""),  "", row[8].value_or(""),
                                  row[10].value_or(""), row[11].value_or(""), {}};
      // A subscription that has lost any permission has its delivery cancelled rather than
      // retried, and a refused ledger row with reason subscription_inactive records this.
      if (!still_allowed(connection, item.subscription, now)) {
        connection.exec("UPDATE webhook_deliveries SET status = 'cancelled' WHERE id = $1", {Param::of(item.id)});
        record(connection, item.session,
               {"webhook:" + item.verb, std::string{kRefused}, "subscription_inactive", {}, {}, 0});
        continue;
      }
      claimed.push_back(std::move(item));
    }
    return claimed;
  });

  // Sending happens after the claim transaction and one delivery at a time, so a slow receiver
  // delays this worker's other claimed items.
  for (const auto& item : due) {
    const auto unix_now = clock::unix_seconds(std::chrono::system_clock::now());
    // The signature uses the time of this attempt, so each retry signs the same body with a fresh
    // timestamp.
    const std::vector<std::pair<std::string, std::string>> headers{
        {std::string{kSignatureHeader},
         signature_header_value(subscription_secret(keys_, item.subscription), unix_now, item.body)},
        {"X-Veridraft-Event", item.verb},
        {"X-Veridraft-Delivery", item.id},
        {"User-Agent", "Veridraft-Webhook/1"}};
    const bool loopback = settings_.allow_loopback;
    std::string result;
    bool delivered = false;
    // The stored URL is checked again at send time; a URL that fails counts as a failed attempt
    // with result url_not_https.
    if (!acceptable_webhook_url(item.url, loopback)) {
      result = "url_not_https";
    } else {
      try {
        const auto response =
            auth::post_json(item.url, item.body, headers, std::chrono::seconds(settings_.timeout_seconds),
                            [loopback](const sockaddr& peer) { return peer_allowed(peer, loopback); });
        // Any 2xx status counts as delivered; other statuses and thrown errors are failures, and
        // their text goes to last_result.
        delivered = response.status >= 200 && response.status < 300;
        result = "HTTP " + std::to_string(response.status);
      } catch (const std::exception& error) {
        result = error.what();
      }
    }
    const auto attempts = item.attempts + 1;
    const bool give_up = !delivered && attempts >= settings_.max_attempts;
    auto wait = settings_.retry_base;
    // The wait is retry_base times 4 to the power of attempts minus one, so after the third
    // attempt it is 16 times retry_base.
    for (int i = 1; i < attempts; ++i) wait *= 4;
    // next_attempt_at is written for delivered and failed rows too, but only pending rows are
    // selected again.
    database_.transaction([&](db::Connection& connection) {
      connection.exec(
          "UPDATE webhook_deliveries SET status = $2, attempts = $3, next_attempt_at = $4, last_result = $5 "
          "WHERE id = $1",
          {Param::of(item.id),
           Param::of(delivered ? "delivered"
                     : give_up ? "failed"
                               : "pending"),
           Param::of(attempts), Param::of(clock::iso(std::chrono::system_clock::now() + wait)), Param::of(result)});
      // A successful delivery is charged 1 micro unit in the ledger; a failure records the result
      // text as its reason.
      record(connection, item.session,
             {"webhook:" + item.verb,
              std::string{delivered ? kAllowed : kFailed},
              delivered ? "" : result,
              {},
              {},
              delivered ? 1 : 0});
    });
    if (!delivered) {
      spdlog::info("[webhook] delivery {} to subscription {} failed (attempt {}): {}", item.id, item.subscription,
                   attempts, result);
    }
  }
  // Returns the number of claimed deliveries, whether or not they succeeded.
  return due.size();
}

}  // namespace veridraft::agents
