#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "db/database.hpp"

namespace veridraft::ai {

// One AI proxy call as the ledger keeps it: never the prompt or the answer.
struct AiCall {
  std::string user_id;
  std::string route;     // "measure", "review", "qa", "analyze"
  std::string analyser;  // "model", "builtin", or empty when none answered
  std::size_t request_bytes = 0;
  std::size_t response_bytes = 0;
  std::chrono::milliseconds duration{0};
  std::string outcome;  // "ok" or the refusal's code
  int dropped = 0;      // answer items and fields that failed the checks
};

// Writes the call to ai_calls and a line to the log with the tag [ai]. A failed write is logged,
// never thrown: the user's answer does not depend on the ledger. Thread-safe.
void record_call(db::Database& database, const AiCall& call) noexcept;

}  // namespace veridraft::ai
