/*
 * Splits the query of a request target into decoded key–value pairs in order, and percent-encodes
 * text for building queries.
 */
#include "api/query_string.hpp"

#include <cctype>

#include "api/api_error.hpp"

namespace veridraft::api {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// For example, "a%2Fb+c" becomes "a/b c": %2F is 2 × 16 + 15 = 47, the code of '/'.
std::string decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%') {
      // Both digits must lie inside the text, so a "%4" at the end or a "%zz" throws rather than
      // passing through.
      const int high = i + 2 < text.size() ? hex_value(text[i + 1]) : -1;
      const int low = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
      if (high < 0 || low < 0) {
        throw ApiError(http::Status::bad_request, "PGRST100", "malformed percent escape in the query string");
      }
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

QueryParams parse_query(std::string_view target) {
  QueryParams params;
  const auto question = target.find('?');
  if (question == std::string_view::npos) return params;
  std::string_view query = target.substr(question + 1);
  while (!query.empty()) {
    const auto amp = query.find('&');
    // substr with npos takes the rest, so the last pair needs no trailing '&'.
    const std::string_view pair = query.substr(0, amp);
    // Empty pairs, from "&&" or a trailing '&', are skipped.
    if (!pair.empty()) {
      const auto equals = pair.find('=');
      if (equals == std::string_view::npos) {
        // A key without '=' gets an empty value; for example, "?flag" gives (flag, "").
        params.emplace_back(decode(pair), "");
      } else {
        params.emplace_back(decode(pair.substr(0, equals)), decode(pair.substr(equals + 1)));
      }
    }
    if (amp == std::string_view::npos) break;
    query = query.substr(amp + 1);
  }
  return params;
}

std::optional<std::string> query_value(const QueryParams& params, std::string_view name) {
  // Duplicate keys stay in order and the first one wins.
  for (const auto& [key, value] : params) {
    if (key == name) return value;
  }
  return std::nullopt;
}

std::string url_encode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    // Only letters, digits and -_.~ pass unchanged; a space becomes %20, never '+'.
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // Reading bytes as unsigned char keeps bytes above 127 as two hex digits.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace veridraft::api
