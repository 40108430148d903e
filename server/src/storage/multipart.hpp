#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veridraft::storage {

// One part of a multipart/form-data body. `data` points into the body it was parsed from, so
// file contents are never copied.
struct FormPart {
  std::string name;
  std::optional<std::string> filename;
  std::string content_type;
  std::string_view data;
};

// The boundary parameter of a multipart/form-data content type, or nothing for another type.
std::optional<std::string> multipart_boundary(std::string_view content_type);

// Splits a multipart/form-data body. Returns nothing when it is malformed (no closing boundary,
// a part without headers). Pure; the parts borrow from `body`.
std::optional<std::vector<FormPart>> parse_multipart(std::string_view body, std::string_view boundary);

}  // namespace veridraft::storage
