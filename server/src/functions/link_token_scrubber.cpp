/*
 * Copies text character by character and replaces the secret part of known link paths and token
 * parameters with a fixed marker. At each position the path prefixes are tried first. At '?', '&'
 * or '#' the token keys are tried next, and any other character is copied unchanged.
 */
#include "functions/link_token_scrubber.hpp"

#include <array>

namespace veridraft::functions {
namespace {

constexpr std::string_view kRedacted = "[redacted]";
constexpr std::string_view kSegmentEnd = "/?#&\"' \t\r\n)<>,;";
constexpr std::string_view kValueEnd = "&#\"' \t\r\n)<>,;";

std::size_t end_of(std::string_view text, std::size_t from, std::string_view stops) {
  const auto end = text.find_first_of(stops, from);
  return end == std::string_view::npos ? text.size() : end;
}

}  // namespace

std::string scrub_link_tokens(std::string_view text) {
  constexpr std::array<std::string_view, 3> paths = {"/external/", "/share/", "/quote/"};
  constexpr std::array<std::string_view, 3> keys = {"token=", "access_token=", "refresh_token="};
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    bool replaced = false;
    for (const auto path : paths) {
      // Example: "/share/abc?token=xyz" becomes "/share/[redacted]?token=[redacted]". The segment
      // stops at '?', which is then handled as the start of a parameter.
      if (text.substr(i).starts_with(path)) {
        const std::size_t start = i + path.size();
        const std::size_t end = end_of(text, start, kSegmentEnd);
        // An empty segment, as in "/share/" followed by '/', is left unchanged and copied one
        // character at a time.
        if (end > start) {
          out += path;
          out += kRedacted;
          i = end;
          replaced = true;
        }
        break;
      }
    }
    if (replaced) continue;
    if (text[i] == '?' || text[i] == '&' || text[i] == '#') {
      for (const auto key : keys) {
        // Keys match only right after a separator, so "mytoken=" is kept, while an empty value
        // still gets the marker.
        if (text.substr(i + 1).starts_with(key)) {
          const std::size_t start = i + 1 + key.size();
          out += text[i];
          out += key;
          out += kRedacted;
          i = end_of(text, start, kValueEnd);
          replaced = true;
          break;
        }
      }
      if (replaced) continue;
    }
    out += text[i++];
  }
  return out;
}

}  // namespace veridraft::functions
