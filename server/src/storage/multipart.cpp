/*
 * Parses multipart/form-data request bodies without copying file contents. multipart_boundary
 * takes the boundary from the request's content type. parse_multipart then walks the body from
 * delimiter to delimiter, reading each part's headers through parameter. Each part's data is a
 * view into the body, which must outlive the parts.
 */
#include "storage/multipart.hpp"

#include <cctype>

namespace veridraft::storage {
namespace {

std::string lower(std::string_view text) {
  std::string out{text};
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The value of `key=` in a header's parameters (quoted or bare).
std::optional<std::string> parameter(std::string_view header, std::string_view key) {
  // Tries each ';'-separated parameter in turn; only the header side is lowercased, so the key
  // must be lowercase, and '=' must follow it directly.
  std::size_t at = 0;
  while ((at = header.find(';', at)) != std::string_view::npos) {
    std::string_view rest = trim(header.substr(at + 1));
    ++at;
    if (rest.size() <= key.size() || lower(rest.substr(0, key.size())) != key || rest[key.size()] != '=') continue;
    rest = rest.substr(key.size() + 1);
    // A backslash escapes the next character: name="a\"b" yields a"b. An unterminated quote gives
    // nothing rather than trying later parameters.
    if (rest.starts_with('"')) {
      std::string value;
      for (std::size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] == '\\' && i + 1 < rest.size()) {
          value += rest[++i];
        } else if (rest[i] == '"') {
          return value;
        } else {
          value += rest[i];
        }
      }
      return std::nullopt;
    }
    return std::string{trim(rest.substr(0, rest.find(';')))};
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> multipart_boundary(std::string_view content_type) {
  if (lower(trim(content_type.substr(0, content_type.find(';')))) != "multipart/form-data") return std::nullopt;
  auto boundary = parameter(content_type, "boundary");
  // An empty boundary, or one over 200 characters, counts as none.
  if (!boundary || boundary->empty() || boundary->size() > 200) return std::nullopt;
  return boundary;
}

std::optional<std::vector<FormPart>> parse_multipart(std::string_view body, std::string_view boundary) {
  const std::string delimiter = "--" + std::string{boundary};
  const std::string separator = "\r\n" + delimiter;
  // Anything before the first delimiter is a preamble and is ignored.
  std::size_t at = body.find(delimiter);
  if (at == std::string_view::npos) return std::nullopt;
  at += delimiter.size();
  std::vector<FormPart> parts;
  for (;;) {
    // After each delimiter, "--" ends the body and CRLF starts a part; anything else, including
    // the end of the body, is malformed. "--b--" alone gives an empty list, not nothing.
    if (body.substr(at, 2) == "--") return parts;  // closing delimiter
    if (body.substr(at, 2) != "\r\n") return std::nullopt;
    at += 2;
    const auto headers_end = body.find("\r\n\r\n", at);
    if (headers_end == std::string_view::npos) return std::nullopt;
    FormPart part;
    bool disposition = false;
    std::string_view headers = body.substr(at, headers_end - at);
    while (!headers.empty()) {
      const auto eol = headers.find("\r\n");
      const std::string_view line = headers.substr(0, eol);
      headers = eol == std::string_view::npos ? std::string_view{} : headers.substr(eol + 2);
      const auto colon = line.find(':');
      if (colon == std::string_view::npos) return std::nullopt;
      const std::string field = lower(trim(line.substr(0, colon)));
      const std::string_view value = trim(line.substr(colon + 1));
      if (field == "content-disposition") {
        disposition = true;
        // A part without a name parameter gets an empty name; a repeated header overwrites the
        // earlier one.
        part.name = parameter(value, "name").value_or("");
        part.filename = parameter(value, "filename");
      } else if (field == "content-type") {
        part.content_type = std::string{value};
      }
    }
    if (!disposition) return std::nullopt;
    const std::size_t data_start = headers_end + 4;
    // The data stops before the CRLF that precedes the next delimiter, so that CRLF is not part of
    // the data.
    const auto data_end = body.find(separator, data_start);
    if (data_end == std::string_view::npos) return std::nullopt;
    part.data = body.substr(data_start, data_end - data_start);
    parts.push_back(std::move(part));
    at = data_end + separator.size();
  }
}

}  // namespace veridraft::storage
