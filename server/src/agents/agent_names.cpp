/*
 * Checks an Agent's name from JSON: anything not a string, or blank after trimming, is refused
 * with code 23502, more than kMaxAgentNameLength characters with 22001, and otherwise the trimmed
 * text is returned.
 */
#include "agents/agent_names.hpp"

#include "api/api_error.hpp"
#include "domain/workflows/workflow_fields.hpp"

namespace veridraft::agents {

std::string checked_agent_name(const boost::json::value& name) {
  const auto text = name.is_string() ? domain::trimmed(std::string{name.as_string()}) : std::string{};
  if (text.empty()) throw api::ApiError(http::Status::bad_request, "23502", "이름을 입력하세요.");
  // Characters, not bytes: a Korean name of 100 syllables is 300 bytes.
  std::size_t characters = 0;
  // Counts only bytes that are not UTF-8 continuation bytes (10xxxxxx), so a three-byte Hangul
  // syllable adds 1.
  for (const unsigned char c : text) characters += (c & 0xC0) != 0x80;
  if (characters > kMaxAgentNameLength) {
    throw api::ApiError(http::Status::bad_request, "22001", "이름은 100자까지입니다.");
  }
  return text;
}

}  // namespace veridraft::agents
