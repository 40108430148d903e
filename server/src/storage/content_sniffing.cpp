/*
 * Decides what kind an upload is from its leading bytes and reconciles that with its declared
 * content type. sniff_kind tries fixed signatures, then the IFC and ASCII DXF text layouts.
 * settle_content_type maps the normalised declared type to a kind through kTypes. It then either
 * refuses a mismatch, with describe naming both kinds, or picks the type to store.
 */
#include "storage/content_sniffing.hpp"

#include <array>
#include <cctype>

namespace veridraft::storage {
namespace {

// One row of the type table: the type stored for a kind, plus up to four other accepted names;
// unused alias slots are empty.
struct KindTypes {
  FileKind kind;
  std::string_view canonical;
  std::array<std::string_view, 4> aliases;  // other names clients use for the same kind
};

constexpr std::array<KindTypes, 6> kTypes{{
    {FileKind::pdf, "application/pdf", {"application/x-pdf"}},
    {FileKind::jpeg, "image/jpeg", {"image/jpg", "image/pjpeg"}},
    {FileKind::png, "image/png", {"image/x-png"}},
    {FileKind::webp, "image/webp", {}},
    {FileKind::ifc, "application/x-step", {"model/ifc", "application/ifc", "application/x-ifc"}},
    {FileKind::dxf, "image/vnd.dxf", {"application/dxf", "application/x-dxf", "image/x-dxf"}},
}};

std::string_view skip_bom(std::string_view text) { return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text; }

std::string_view skip_blanks(std::string_view text, bool newlines) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || (newlines && (text[i] == '\r' || text[i] == '\n')))) {
    ++i;
  }
  return text.substr(i);
}

// One line of a DXF group: blanks, then the line's text up to CR/LF. Empty optional at the end of
// the sniffed bytes.
std::optional<std::string_view> next_line(std::string_view& text) {
  // Without a newline the line may be cut off by the end of the sniffed bytes, so it is not
  // returned.
  const auto end = text.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view line = text.substr(0, end);
  if (line.ends_with('\r')) line.remove_suffix(1);
  text = text.substr(end + 1);
  line = skip_blanks(line, false);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line;
}

// ASCII DXF: groups of (code line, value line); comments (999) may come first, then 0/SECTION.
bool is_ascii_dxf(std::string_view head) {
  // At most eight groups are read: "999\nnote\n0\nSECTION\n" skips the comment group and matches
  // on the second, while eight comment groups in a row fail.
  std::string_view text = skip_blanks(skip_bom(head), true);
  for (int group = 0; group < 8; ++group) {
    const auto code = next_line(text);
    const auto value = next_line(text);
    if (!code || !value) return false;
    if (*code == "999") continue;
    // The first non-comment group decides, so any other code or value rejects at once.
    return *code == "0" && *value == "SECTION";
  }
  return false;
}

// Keeps the part before any ';', drops every space and tab, and lowercases: "Image/JPEG;
// charset=x" becomes "image/jpeg".
std::string normalised_type(std::string_view declared) {
  std::string out;
  for (const char c : declared.substr(0, declared.find(';'))) {
    if (c != ' ' && c != '\t') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

FileKind claimed_kind(std::string_view type) {
  for (const auto& entry : kTypes) {
    if (type == entry.canonical) return entry.kind;
    for (const auto alias : entry.aliases) {
      if (!alias.empty() && type == alias) return entry.kind;
    }
  }
  return FileKind::unknown;
}

// type "/" subtype of RFC 6838 characters; anything else is not stored as a content type.
bool well_formed_type(std::string_view type) {
  const auto slash = type.find('/');
  // Only the first slash is exempt below, so a second slash fails the character check; both sides
  // must be non-empty and the whole at most 127 characters.
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == type.size() || type.size() > 127) return false;
  for (std::size_t i = 0; i < type.size(); ++i) {
    const char c = type[i];
    if (i == slash) continue;
    const bool allowed =
        std::isalnum(static_cast<unsigned char>(c)) || std::string_view{"!#$&^_.+-"}.find(c) != std::string_view::npos;
    if (!allowed) return false;
  }
  return true;
}

}  // namespace

FileKind sniff_kind(std::string_view head) {
  if (head.starts_with("%PDF-")) return FileKind::pdf;
  if (head.starts_with("\xFF\xD8\xFF")) return FileKind::jpeg;
  if (head.starts_with(std::string_view{"\x89PNG\r\n\x1A\n", 8})) return FileKind::png;
  // The size check guarantees all four bytes at offset 8 exist; substr would throw on a view
  // shorter than eight bytes.
  if (head.size() >= 12 && head.starts_with("RIFF") && head.substr(8, 4) == "WEBP") return FileKind::webp;
  if (skip_blanks(skip_bom(head), true).starts_with("ISO-10303-21;")) return FileKind::ifc;
  // The explicit length keeps the trailing NUL byte in the compared prefix; a plain literal would
  // end before it.
  if (head.starts_with(std::string_view{"AutoCAD Binary DXF\r\n\x1A\0", 22})) return FileKind::dxf;
  if (is_ascii_dxf(head)) return FileKind::dxf;
  return FileKind::unknown;
}

std::string_view mime_of(FileKind kind) {
  for (const auto& entry : kTypes) {
    if (entry.kind == kind) return entry.canonical;
  }
  return {};
}

std::string_view describe(FileKind kind) {
  switch (kind) {
    case FileKind::pdf:
      return "a PDF document";
    case FileKind::jpeg:
      return "a JPEG image";
    case FileKind::png:
      return "a PNG image";
    case FileKind::webp:
      return "a WebP image";
    case FileKind::ifc:
      return "an IFC model";
    case FileKind::dxf:
      return "a DXF drawing";
    case FileKind::unknown:
      break;
  }
  return "of an unrecognised kind";
}

ContentTypeDecision settle_content_type(std::string_view declared, std::string_view head) {
  const std::string type = normalised_type(declared);
  const FileKind actual = sniff_kind(head);
  const FileKind claimed = claimed_kind(type);
  // A declared type in the table must name the kind the bytes show: "image/png" over PDF bytes is
  // refused, and content_type stays empty.
  if (claimed != FileKind::unknown && claimed != actual) {
    return {{},
            "The file does not match its content type: it was sent as " + type + " (" + std::string{describe(claimed)} +
                "), but its bytes are " + std::string{describe(actual)}};
  }
  // Recognised bytes store the canonical type, so a generic declared type, or "image/jpg" on JPEG
  // bytes, is stored as "image/jpeg".
  if (actual != FileKind::unknown) return {std::string{mime_of(actual)}, {}};
  // Unrecognised bytes keep the declared type only when it is well formed; an empty or malformed
  // one becomes application/octet-stream.
  if (!well_formed_type(type)) return {"application/octet-stream", {}};
  return {type, {}};
}

}  // namespace veridraft::storage
