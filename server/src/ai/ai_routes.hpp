#pragma once

#include "ai/ai_settings.hpp"
#include "api/service_context.hpp"
#include "http/router.hpp"

namespace veridraft::ai {

inline constexpr const char* kAiPrefix = "/api/ax";

// The handler for POST /api/ax/measure, /review, /qa and /analyze. Only signed-in users (their
// access token as a bearer, no API key needed): 401 otherwise. Bodies above the settings' limit
// are refused with 413, more than requests_per_minute calls a minute per user with 429. measure,
// review and qa forward to the configured model and answer 503 "AX_NOT_CONFIGURED" without one;
// analyze is answered by the model when one is configured and by the engine's built-in analyser
// otherwise (`analyser` says which). Every model answer passes answer_checks.hpp; `dropped`
// counts what failed. A model that is too slow gives 504, an unreachable or refusing one 502,
// an unusable answer 502 "AX_MALFORMED_ANSWER". Every call of a signed-in user goes to the ledger.
http::Router::Handler ai_routes(const api::ServiceContext& context, AiSettings settings);

}  // namespace veridraft::ai
