#include "storage/gated_paths.hpp"

#include <cctype>

#include "crypto/tokens.hpp"

namespace veridraft::storage {

namespace {

// The file name after "<project>/", or empty when the path has another shape.
std::string_view project_file(std::string_view path) {
  const auto slash = path.find('/');
  if (slash == std::string_view::npos || !crypto::is_uuid(path.substr(0, slash))) return {};
  const auto file = path.substr(slash + 1);
  return file.find('/') == std::string_view::npos ? file : std::string_view{};
}

}  // namespace

std::string_view drawing_sheet(std::string_view path) {
  const auto file = project_file(path);
  const auto mark = file.find("__v");
  if (mark == std::string_view::npos || !file.ends_with(".pdf")) return {};
  // For "<uuid>__v12.pdf" the digits are "12", the text between the first "__v" and the ".pdf"
  // suffix; no digits or a non-digit rejects the path.
  const auto digits = file.substr(mark + 3, file.size() - mark - 3 - 4);
  if (digits.empty()) return {};
  for (const char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return {};
  }
  const auto sheet = file.substr(0, mark);
  return crypto::is_uuid(sheet) ? sheet : std::string_view{};
}

bool written_only_by_gate(std::string_view path) {
  return path.starts_with("quarantine/") || !drawing_sheet(path).empty();
}

bool is_sheet_thumbnail(std::string_view path) {
  const auto file = project_file(path);
  if (!file.starts_with("thumb_") || !file.ends_with(".jpg")) return false;
  // Six is the length of "thumb_" and four of ".jpg"; what lies between must be a UUID.
  return crypto::is_uuid(file.substr(6, file.size() - 6 - 4));
}

}  // namespace veridraft::storage
