/*
 * Converts between system_clock time points and UTC text. iso always prints microseconds and a Z.
 * parse_iso also accepts a space instead of T, a numeric offset, or a bare number of epoch
 * milliseconds, and returns nullopt for text it cannot read or for fields out of range.
 */
#include "clock/iso_time.hpp"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace veridraft::clock {

std::string iso(TimePoint time) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
  long fraction = static_cast<long>(micros % 1000000);
  // Division truncates toward zero, so times before the epoch give a negative fraction, and
  // borrowing one second fixes it. For example, -1 µs gives seconds 0 and fraction -1, which
  // become -1 and 999999, printed as 1969-12-31T23:59:59.999999Z.
  if (fraction < 0) {
    fraction += 1000000;
    --seconds;
  }
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%06ldZ", parts.tm_year + 1900, parts.tm_mon + 1,
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, fraction);
  return buffer;
}

std::optional<TimePoint> parse_iso(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // Milliseconds since the epoch, as the client's stores keep them.
  if (text.find_first_not_of("0123456789.-") == std::string_view::npos) {
    double millis = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), millis);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    // Any fraction of a millisecond is dropped: 1700000000000.7 becomes 1700000000000 ms.
    return TimePoint{std::chrono::milliseconds{static_cast<std::int64_t>(millis)}};
  }
  int year, month, day, hour = 0, minute = 0;
  double second = 0;
  int consumed = 0;
  const std::string copy{text};
  // %n stores how many characters the date and time used, so what follows is the zone part. Fewer
  // than six fields sends the text on to the next form.
  if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%lf%n", &year, &month, &day, &hour, &minute, &second, &consumed) <
      6) {
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2d %2d:%2d:%lf%n", &year, &month, &day, &hour, &minute, &second,
                    &consumed) < 6) {
      // A bare date is midnight UTC.
      if (copy.size() != 10 || std::sscanf(copy.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &consumed) != 3) {
        return std::nullopt;
      }
      hour = minute = 0;
      second = 0;
    }
  }
  int offset_minutes = 0;
  std::string_view rest = std::string_view{copy}.substr(static_cast<std::size_t>(consumed));
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    int oh = 0, om = 0;
    if (std::sscanf(std::string{rest.substr(1)}.c_str(), "%2d:%2d", &oh, &om) < 1) return std::nullopt;
    // The offset is subtracted below to reach UTC: 10:00+02:00 gives +120 minutes and then 08:00Z.
    // Any other trailing text, such as Z, leaves the offset at zero.
    offset_minutes = (rest[0] == '+' ? 1 : -1) * (oh * 60 + om);
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second < 0 || second >= 61) {
    return std::nullopt;
  }
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  // Seconds and their fraction are added as microseconds below, not through tm; timegm reads the
  // fields as UTC.
  parts.tm_sec = 0;
  const std::time_t seconds = timegm(&parts);
  const auto micros = static_cast<std::int64_t>(seconds) * 1000000 + static_cast<std::int64_t>(second * 1e6) -
                      static_cast<std::int64_t>(offset_minutes) * 60 * 1000000;
  return TimePoint{std::chrono::microseconds{micros}};
}

std::int64_t unix_seconds(TimePoint time) {
  return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

}  // namespace veridraft::clock
