#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veridraft::api {

// Decoded query parameters of a request target, in order ('+' is a space). Throws ApiError
// (400) for malformed percent escapes.
using QueryParams = std::vector<std::pair<std::string, std::string>>;
QueryParams parse_query(std::string_view target);
std::optional<std::string> query_value(const QueryParams& params, std::string_view name);
// Percent-encodes a value for a query string or fragment.
std::string url_encode(std::string_view text);

}  // namespace veridraft::api
