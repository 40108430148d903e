/*
 * Answers the weather-at-site request in four steps. It turns the body's coordinates into a
 * forecast grid point, asks the weather service for the ultra-short-term forecast of the latest
 * base time, and keeps each category's value from the earliest forecast hour. The sky,
 * precipitation and temperature values then become the answer. Every outcome after the sign-in
 * check is an HTTP 200 JSON answer: failures carry an error code built by failed(), and their
 * cause goes only to the log. The key is URL-encoded into the request address and is absent from
 * every log line here.
 */
#include "functions/kma_weather.hpp"

#include <spdlog/spdlog.h>
#include <boost/json.hpp>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>

#include "api/api_error.hpp"
#include "api/json_body.hpp"
#include "api/query_string.hpp"
#include "api/responses.hpp"
#include "auth/outgoing_http.hpp"
#include "functions/kma_grid.hpp"

namespace veridraft::functions {
namespace json = boost::json;
using http::Status;

namespace {

// Added to the system clock's UTC time so that gmtime_r yields Korean wall-clock fields.
constexpr auto kKoreaOffset = std::chrono::hours(9);
// An ultra-short-term forecast issued at HH:30 is published about 15 minutes later.
constexpr auto kPublishDelay = std::chrono::minutes(45);

http::Response answer(const http::Request& request, json::object body) {
  return api::text_response(request, Status::ok, json::serialize(body));
}

http::Response failed(const http::Request& request, std::string_view error) {
  return answer(request, {{"configured", true}, {"error", error}});
}

// Accepts any JSON number. A numeric string, a missing member or a non-object body gives empty,
// which the caller reports as bad_location.
std::optional<double> number(const json::value& body, std::string_view name) {
  const auto* object = body.if_object();
  const auto* value = object ? object->if_contains(name) : nullptr;
  if (!value) return std::nullopt;
  if (value->is_double()) return value->as_double();
  if (value->is_int64()) return static_cast<double>(value->as_int64());
  if (value->is_uint64()) return static_cast<double>(value->as_uint64());
  return std::nullopt;
}

// The forecast's base date and time ("yyyymmdd", "HH30") in Korean time.
std::pair<std::string, std::string> base_time(std::chrono::system_clock::time_point now) {
  // Example: at 10:20 Korean time the shifted time is 09:35, giving base time "0930". At 00:30 the
  // shifted time is 23:45 of the previous day, so the date rolls back as well.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now + kKoreaOffset - kPublishDelay);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char date[16];
  char time[8];
  std::snprintf(date, sizeof date, "%04d%02d%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
  // The minutes are always written as 30, whatever the current minute.
  std::snprintf(time, sizeof time, "%02d30", parts.tm_hour);
  return {date, time};
}

// Codes may arrive as strings or numbers; both become text, and any other JSON type becomes empty.
std::string text_of(const json::value& value) {
  if (value.is_string()) return std::string{value.as_string()};
  if (value.is_int64()) return std::to_string(value.as_int64());
  if (value.is_double()) return json::serialize(value);
  return {};
}

// The first forecast hour's value of each category.
std::map<std::string, std::string> first_values(const json::array& items) {
  // Fixed-width "yyyymmdd" + "HHMM" keys compare correctly as strings, so the smallest key is the
  // earliest hour. An item lacking its date and time has an empty key and wins.
  std::map<std::string, std::pair<std::string, std::string>> earliest;  // category → (when, value)
  for (const auto& item : items) {
    const auto* object = item.if_object();
    if (!object) continue;
    const auto category = object->contains("category") ? text_of(object->at("category")) : "";
    const auto when = (object->contains("fcstDate") ? text_of(object->at("fcstDate")) : "") +
                      (object->contains("fcstTime") ? text_of(object->at("fcstTime")) : "");
    const auto value = object->contains("fcstValue") ? text_of(object->at("fcstValue")) : "";
    if (category.empty()) continue;
    auto found = earliest.find(category);
    // Only a strictly earlier time replaces an entry, so when two items share a time the first one
    // seen is kept.
    if (found == earliest.end() || when < found->second.first) earliest[category] = {when, value};
  }
  std::map<std::string, std::string> values;
  for (const auto& [category, entry] : earliest) values[category] = entry.second;
  return values;
}

}  // namespace

http::Response kma_weather(const http::Request& request, const api::Caller& caller, const KmaSettings& settings,
                           std::chrono::system_clock::time_point now) {
  if (!caller.signed_in()) throw api::ApiError(Status::unauthorized, "UNAUTHORIZED", "Sign-in required");
  // A missing key is not an error for the caller: the function answers configured false without
  // reading the body.
  if (settings.service_key.empty()) return answer(request, {{"configured", false}, {"error", "not_configured"}});
  const auto body = api::parse_json_body(request);
  const auto lat = number(body, "lat");
  const auto lng = number(body, "lng");
  const auto grid = lat && lng ? kma_grid(*lat, *lng) : std::nullopt;
  if (!grid) return failed(request, "bad_location");
  const bool english = body.is_object() && body.as_object().contains("lang") &&
                       body.as_object().at("lang").is_string() && body.as_object().at("lang").as_string() == "en";

  const auto [date, time] = base_time(now);
  const std::string url = settings.base_url + "/getUltraSrtFcst?serviceKey=" + api::url_encode(settings.service_key) +
                          "&pageNo=1&numOfRows=60&dataType=JSON&base_date=" + date + "&base_time=" + time +
                          "&nx=" + std::to_string(grid->nx) + "&ny=" + std::to_string(grid->ny);
  auth::OutgoingResponse response;
  try {
    response = auth::get_plain(url);
  } catch (const std::exception& error) {
    spdlog::warn("[kma-weather] service unreachable: {}", error.what());
    return failed(request, "service_unavailable");
  }
  // A refused key comes back as the gateway's XML error, whatever the status.
  if (response.body.find("SERVICE_KEY_IS_NOT_REGISTERED") != std::string::npos ||
      response.body.find("SERVICE_ACCESS_DENIED") != std::string::npos) {
    spdlog::warn("[kma-weather] the service refused the key (HTTP {})", response.status);
    return failed(request, "key_rejected");
  }
  if (response.status != 200) {
    spdlog::warn("[kma-weather] service answered HTTP {}", response.status);
    return failed(request, "service_unavailable");
  }
  json::value parsed;
  boost::system::error_code parse_error;
  parsed = json::parse(response.body, parse_error);
  // Each step of this lookup tolerates a missing or mistyped node. A parse failure or an
  // unexpected shape leaves code empty, which ends as service_unavailable.
  const json::object* root = parse_error ? nullptr : parsed.if_object();
  const json::value* header = root ? root->if_contains("response") : nullptr;
  const json::object* wrapper = header ? header->if_object() : nullptr;
  const json::value* head = wrapper ? wrapper->if_contains("header") : nullptr;
  const std::string code = head && head->is_object() && head->as_object().contains("resultCode")
                               ? text_of(head->as_object().at("resultCode"))
                               : "";
  if (code != "00") {
    spdlog::warn("[kma-weather] service result code '{}'", code);
    return failed(request, "service_unavailable");
  }
  const json::array* items = nullptr;
  // wrapper is non-null here, because a result code of "00" could only have been read through it.
  if (const auto* content = wrapper->if_contains("body"); content && content->is_object()) {
    if (const auto* list = content->as_object().if_contains("items"); list && list->is_object()) {
      if (const auto* item = list->as_object().if_contains("item"); item && item->is_array()) items = &item->as_array();
    }
  }
  const auto values = items ? first_values(*items) : std::map<std::string, std::string>{};
  // A forecast with only one of SKY and PTY still gets an answer. A missing PTY counts as "0", and
  // a missing SKY leads to "other" unless precipitation decides.
  if (!values.contains("SKY") && !values.contains("PTY")) {
    spdlog::warn("[kma-weather] the answer held no sky or precipitation forecast");
    return failed(request, "service_unavailable");
  }
  const std::string choice =
      weather_choice(values.contains("SKY") ? values.at("SKY") : "", values.contains("PTY") ? values.at("PTY") : "0");
  json::object result{{"configured", true},
                      {"weather", weather_text(choice, english)},
                      {"weather_code", choice},
                      {"nx", grid->nx},
                      {"ny", grid->ny}};
  if (values.contains("T1H")) {
    char* end = nullptr;
    const std::string& raw = values.at("T1H");
    const double celsius = std::strtod(raw.c_str(), &end);
    // The temperature is added only when the value parses as a finite number. %g drops trailing
    // zeros, so "12.30" becomes "12.3℃".
    if (end != raw.c_str() && std::isfinite(celsius)) {
      char text[32];
      std::snprintf(text, sizeof text, "%g℃", celsius);
      result["temperature"] = text;
    }
  }
  return answer(request, std::move(result));
}

}  // namespace veridraft::functions
