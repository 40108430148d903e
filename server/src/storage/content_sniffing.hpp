#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veridraft::storage {

// File kinds recognised by their first bytes.
enum class FileKind { unknown, pdf, jpeg, png, webp, ifc, dxf };

// How many leading bytes sniff_kind needs at most.
inline constexpr std::size_t kSniffBytes = 512;

// The kind of a file from its leading bytes (give at least kSniffBytes when the file has them).
// Pure.
FileKind sniff_kind(std::string_view head);

// "application/pdf", "image/jpeg", …; empty for unknown.
std::string_view mime_of(FileKind kind);
// "a PDF document", "a PNG image", … for messages.
std::string_view describe(FileKind kind);

// The content type to store for an upload declared as `declared` whose bytes begin with `head`,
// or the refusal message when the two disagree: a declared type we can recognise must match the
// bytes; a generic or other declared type gives way to the recognised kind; unrecognised bytes
// keep the declared type (application/octet-stream when none). Pure.
struct ContentTypeDecision {
  std::string content_type;  // set when accepted
  std::string problem;       // set when refused
};
ContentTypeDecision settle_content_type(std::string_view declared, std::string_view head);

}  // namespace veridraft::storage
