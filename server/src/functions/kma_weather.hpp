#pragma once

#include <chrono>
#include <string>

#include "api/caller.hpp"
#include "http/types.hpp"

// The "kma-weather" function: the current weather at a project's site from the national weather
// service's ultra-short-term forecast (getUltraSrtFcst of the short-term forecast service).
namespace veridraft::functions {

struct KmaSettings {
  std::string service_key;  // empty = not configured
  std::string base_url;     // the service's address, without the operation
};

// Body { lat, lng, lang? ("en" for English texts) }; signed-in callers only (401 otherwise).
// Always answers 200 with `configured` (true when a key is set) and either `weather` (the form's
// text), `weather_code` ("clear", "cloudy", "rain", "snow", "other"), `temperature` ("12.3℃" or
// absent), `nx`, `ny`, or `error`: "not_configured", "bad_location" (coordinates missing, not
// numbers, or off the grid), "key_rejected" (the service refused the key) or
// "service_unavailable" (unreachable, an error answer, or no forecast); the cause goes to the
// log with the tag [kma-weather], never the key.
http::Response kma_weather(const http::Request& request, const api::Caller& caller, const KmaSettings& settings,
                           std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace veridraft::functions
