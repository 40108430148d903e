#include "ops/log_format.hpp"

#include <spdlog/pattern_formatter.h>
#include <spdlog/spdlog.h>
#include <boost/json.hpp>

#include <chrono>
#include <memory>
#include <string>

#include "clock/iso_time.hpp"
#include "http/request_id.hpp"

namespace veridraft::ops {
namespace {

// Appends the request id to text lines made inside a request.
class RequestIdFlag final : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg&, const std::tm&, spdlog::memory_buf_t& dest) override {
    const auto id = http::current_request_id();
    if (id.empty()) return;
    constexpr std::string_view label = " request_id=";
    dest.append(label.data(), label.data() + label.size());
    dest.append(id.data(), id.data() + id.size());
  }
  std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<RequestIdFlag>(); }
};

class JsonFormatter final : public spdlog::formatter {
 public:
  void format(const spdlog::details::log_msg& message, spdlog::memory_buf_t& dest) override {
    std::string_view text{message.payload.data(), message.payload.size()};
    std::string_view tag;
    if (text.starts_with('[')) {
      if (const auto close = text.find("] "); close != std::string_view::npos && close < 40) {
        tag = text.substr(1, close - 1);
        text.remove_prefix(close + 2);
      }
    }
    const auto level = spdlog::level::to_string_view(message.level);
    boost::json::object line{
        {"time", clock::iso(std::chrono::time_point_cast<clock::TimePoint::duration>(message.time))},
        {"level", std::string_view{level.data(), level.size()}},
        {"tag", tag},
        {"message", text}};
    if (const auto id = http::current_request_id(); !id.empty()) line["request_id"] = id;
    const std::string out = boost::json::serialize(line) + "\n";
    dest.append(out.data(), out.data() + out.size());
  }
  std::unique_ptr<spdlog::formatter> clone() const override { return std::make_unique<JsonFormatter>(); }
};

}  // namespace

std::optional<LogFormat> parse_log_format(std::string_view name) {
  if (name == "text") return LogFormat::text;
  if (name == "json") return LogFormat::json;
  return std::nullopt;
}

void configure_logging(LogFormat format) {
  if (format == LogFormat::json) {
    spdlog::set_formatter(std::make_unique<JsonFormatter>());
    return;
  }
  // spdlog's default pattern, with the request id at the end of the line.
  auto formatter = std::make_unique<spdlog::pattern_formatter>();
  formatter->add_flag<RequestIdFlag>('*').set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%^%l%$] %v%*");
  spdlog::set_formatter(std::move(formatter));
}

}  // namespace veridraft::ops
