#pragma once

// Blank-text handling shared by the annotation rules and the take-off. Safe from any thread.

#include <string_view>

namespace veridraft {

// ASCII white space: space, tab, LF, CR, form feed, vertical tab.
constexpr bool is_ascii_space(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The text without leading and trailing ASCII white space (a view into the same text).
constexpr std::string_view trim_space(std::string_view text) noexcept {
  while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
  return text;
}

// True when the text is empty or only white space.
constexpr bool is_blank(std::string_view text) noexcept { return trim_space(text).empty(); }

}  // namespace veridraft
