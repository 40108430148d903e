/*
 * Converts raw DXF text strings into plain UTF-8 display text. single_line_text only expands
 * percent codes and "\U+" escapes. mtext_lines also drops formatting braces and backslash codes,
 * and splits the text into lines. At each position both functions try percent_code before
 * unicode_escape. Each helper appends to the output and returns the count of raw characters it
 * consumed; a return of zero means no match, so the raw character is copied as is.
 */
#include "dxf_text.hpp"

#include <cstdint>

namespace veridraft::dxf {
namespace {

// Picks a 1 to 4 byte encoding by range, e.g. 0xB0 becomes bytes 0xC2 0xB0. Code points at or
// above 0x110000 append nothing.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x110000) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Returns 0 to 15 for a hex digit of either case, or -1 otherwise.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "\U+XXXX" at raw[i]: appends the character and returns the length consumed, or 0.
std::size_t unicode_escape(std::string_view raw, std::size_t i, std::string& out) {
  // Needs seven characters: backslash, U, plus and exactly four hex digits, so the code point
  // never exceeds 0xFFFF.
  if (i + 7 > raw.size()) return 0;
  if (raw.substr(i, 3) != "\\U+" && raw.substr(i, 3) != "\\u+") return 0;
  std::uint32_t cp = 0;
  for (std::size_t k = i + 3; k < i + 7; ++k) {
    const int d = hex_digit(raw[k]);
    if (d < 0) return 0;
    cp = cp * 16 + static_cast<std::uint32_t>(d);
  }
  append_utf8(out, cp);
  return 7;
}

// "%%x" at raw[i]: appends its character and returns the length consumed, or 0.
std::size_t percent_code(std::string_view raw, std::size_t i, std::string& out) {
  // Matches only "%%" followed by at least one more character.
  if (raw.substr(i, 2) != "%%" || i + 2 >= raw.size()) return 0;
  const char c = raw[i + 2];
  switch (c) {
    case 'c':
    case 'C':
      append_utf8(out, 0x2300);
      return 3;
    case 'd':
    case 'D':
      append_utf8(out, 0xB0);
      return 3;
    case 'p':
    case 'P':
      append_utf8(out, 0xB1);
      return 3;
    case '%':
      out += '%';
      return 3;
    case 'u':
    case 'U':
    case 'o':
    case 'O':
    case 'k':
    case 'K':
      // These codes are consumed and dropped, adding nothing to the output.
      return 3;
    default:
      break;
  }
  // Falls back to three decimal digits, e.g. "%%065" gives code point 65, "A", and consumes five
  // characters.
  if (i + 5 <= raw.size()) {
    std::uint32_t cp = 0;
    for (std::size_t k = i + 2; k < i + 5; ++k) {
      if (raw[k] < '0' || raw[k] > '9') return 0;
      cp = cp * 10 + static_cast<std::uint32_t>(raw[k] - '0');
    }
    append_utf8(out, cp);
    return 5;
  }
  return 0;
}

}  // namespace

std::string single_line_text(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    if (const auto n = percent_code(raw, i, out)) {
      i += n;
    } else if (const auto m = unicode_escape(raw, i, out)) {
      i += m;
    } else {
      out += raw[i++];
    }
  }
  return out;
}

std::vector<std::string> mtext_lines(std::string_view raw) {
  // Starts with one empty line, so the result is never empty, even for empty input.
  std::vector<std::string> lines(1);
  const auto skip_to_semicolon = [&](std::size_t i) {
    const auto end = raw.find(';', i);
    return end == std::string_view::npos ? raw.size() : end + 1;
  };
  for (std::size_t i = 0; i < raw.size();) {
    // Re-fetched on every pass because emplace_back for a line break can reallocate the vector.
    auto& line = lines.back();
    const char c = raw[i];
    // Unescaped braces only group formatting, so they are dropped.
    if (c == '{' || c == '}') {
      ++i;
      continue;
    }
    if (const auto n = percent_code(raw, i, line)) {
      i += n;
      continue;
    }
    // A trailing lone backslash is kept literally.
    if (c != '\\' || i + 1 >= raw.size()) {
      line += c;
      ++i;
      continue;
    }
    if (const auto m = unicode_escape(raw, i, line)) {
      i += m;
      continue;
    }
    const char code = raw[i + 1];
    switch (code) {
      case 'P':
      case 'X':
        lines.emplace_back();
        i += 2;
        break;
      case '~':
        line += ' ';
        i += 2;
        break;
      case '\\':
      case '{':
      case '}':
        line += code;
        i += 2;
        break;
      case 'S': {
        // Stacked fraction "\Snum^den;" (also # and /), shown on one line as num/den.
        const auto end = skip_to_semicolon(i + 2);
        // Drops the closing ';' when one was found, so "\S1^2;" becomes "1/2".
        const auto body = raw.substr(i + 2, end - (i + 2) - (raw[end - 1] == ';' ? 1 : 0));
        for (const char s : body) line += (s == '^' || s == '#') ? '/' : s;
        i = end;
        break;
      }
      case 'L':
      case 'l':
      case 'O':
      case 'o':
      case 'K':
      case 'k':
      case 'N':
        // These codes take no parameter, so only the two-character code is skipped.
        i += 2;
        break;
      case 'A':
      case 'C':
      case 'c':
      case 'F':
      case 'f':
      case 'H':
      case 'h':
      case 'Q':
      case 'q':
      case 'T':
      case 't':
      case 'W':
      case 'w':
      case 'p':
        // These codes carry a parameter up to ';', e.g. "\H2.5;" is removed entirely.
        i = skip_to_semicolon(i + 2);
        break;
      default:
        // Unknown code: the backslash is kept, and the next character is handled on the following
        // pass.
        line += c;
        ++i;
        break;
    }
  }
  return lines;
}

}  // namespace veridraft::dxf
