#pragma once

#include <optional>
#include <string_view>

namespace veridraft::ops {

enum class LogFormat { text, json };

// "text" or "json"; nothing for any other word.
std::optional<LogFormat> parse_log_format(std::string_view name);

// Sets the format of every log line. Text lines stay as they were, with " request_id=<id>" added
// inside a request; JSON lines are one object per line for log collectors:
// {"time","level","tag","message","request_id"?}, the tag taken from a leading "[tag] ".
void configure_logging(LogFormat format);

}  // namespace veridraft::ops
