/*
 * Checks object paths and listing prefixes of a bucket, and decodes percent escapes of request
 * paths. object_path_problem runs its checks in a fixed order and returns the first failure as a
 * readable message. prefix_problem strips one trailing slash and reuses it. decode_url_path turns
 * the raw request path into the text the routes match on.
 */
#include "storage/object_path.hpp"

namespace veridraft::storage {
namespace {

// Walks the text one encoded character at a time. The lead byte fixes how many continuation bytes
// follow and the smallest value that length may carry; for example 0xC3 0xA9 gives extra 1 and
// code 0xE9, which is at least 0x80 and so is accepted.
bool valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    unsigned min = 0;
    unsigned code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, min = 0x80, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, min = 0x800, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, min = 0x10000, code = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte sits at i + extra, so it must lie inside the text; a lead byte
    // cut off at the end fails here.
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// The value of one hex digit of either case, or -1 for anything else.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> object_path_problem(std::string_view path) {
  if (path.empty()) return "The object path is empty";
  if (path.size() > kMaxObjectPathBytes) {
    return "The object path is longer than " + std::to_string(kMaxObjectPathBytes) + " bytes";
  }
  if (path.front() == '/') return "The object path must be relative (it starts with \"/\")";
  // UTF-8 is checked before the byte loop below. Continuation bytes are all 0x80 or above, so they
  // never count as control characters there.
  if (!valid_utf8(path)) return "The object path is not valid UTF-8";
  for (const char c : path) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return "The object path contains a control character";
    if (c == '\\') return "The object path contains a backslash";
  }
  // Splits on every '/', so "p1//a" and a trailing "p1/" both yield an empty segment and are
  // refused.
  std::size_t start = 0;
  for (;;) {
    const auto slash = path.find('/', start);
    const auto segment = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (segment.empty()) return "The object path has an empty segment";
    if (segment == "." || segment == "..") return "The object path may not contain \".\" or \"..\" segments";
    if (segment.size() > kMaxSegmentBytes) {
      return "A segment of the object path is longer than " + std::to_string(kMaxSegmentBytes) + " bytes";
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return std::nullopt;
}

std::optional<std::string> prefix_problem(std::string_view prefix) {
  if (prefix.empty()) return std::nullopt;
  // Only one trailing slash is removed: "p1/" is checked as "p1", while "/" becomes empty and is
  // refused as absolute.
  if (prefix.back() == '/') prefix.remove_suffix(1);
  if (prefix.empty()) return "The prefix must be relative (it starts with \"/\")";
  return object_path_problem(prefix);
}

std::string_view first_segment(std::string_view path) { return path.substr(0, path.find('/')); }

std::optional<std::string> decode_url_path(std::string_view encoded) {
  std::string out;
  out.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      out += encoded[i];
      continue;
    }
    // An escape needs two more characters, so "%4" at the end or "%zz" gives nothing.
    if (i + 2 >= encoded.size()) return std::nullopt;
    const int high = hex_value(encoded[i + 1]);
    const int low = hex_value(encoded[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // The decoded byte may be '/', a control byte or a non-UTF-8 byte; none of that is checked
    // here.
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace veridraft::storage
