/*
 * Records one AI proxy call in two places: a log line, and a row in ai_calls written in its own
 * transaction with a fresh UUID and the current time.
 */
#include "ai/call_ledger.hpp"

#include <spdlog/spdlog.h>

#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"

namespace veridraft::ai {

void record_call(db::Database& database, const AiCall& call) noexcept {
  using db::Param;
  try {
    // The log line comes before the database write, so it appears even when the write then fails.
    spdlog::info("[ai] {} by {}: {} bytes in, {} out, {} ms, {}{}", call.route, call.user_id, call.request_bytes,
                 call.response_bytes, call.duration.count(), call.outcome,
                 call.dropped > 0 ? ", " + std::to_string(call.dropped) + " answer parts dropped" : "");
    database.transaction([&](db::Connection& connection) {
      connection.exec(
          "INSERT INTO ai_calls (id, user_id, route, analyser, request_bytes, response_bytes, duration_ms, outcome, "
          "dropped, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
          {Param::of(crypto::random_uuid()), Param::of(call.user_id), Param::of(call.route),
           call.analyser.empty() ? Param::null() : Param::of(call.analyser),
           Param::of(static_cast<std::int64_t>(call.request_bytes)),
           Param::of(static_cast<std::int64_t>(call.response_bytes)),
           Param::of(static_cast<std::int64_t>(call.duration.count())), Param::of(call.outcome),
           Param::of(call.dropped), Param::of(clock::now_iso())});
    });
  } catch (const std::exception& error) {
    // Only exceptions derived from std::exception reach this handler; the call's outcome for the
    // user does not depend on it.
    spdlog::warn("[ai] the call ledger could not be written: {}", error.what());
  }
}

}  // namespace veridraft::ai
