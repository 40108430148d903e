/*
 * Decides containment by recursing through the two values together. Matching objects and matching
 * arrays recurse per key or element, an array against a bare scalar compares its top-level items,
 * and two scalars go to same_scalar.
 */
#include "db/json_contains.hpp"

#include <boost/json.hpp>

namespace veridraft::db {
namespace json = boost::json;

namespace {

bool same_scalar(const json::value& a, const json::value& b) {
  // Converting both to double makes an integer 5 and a floating 5.0 count as equal.
  if (a.is_number() && b.is_number()) return a.to_number<double>() == b.to_number<double>();
  return a == b;
}

}  // namespace

bool json_contains(const json::value& whole, const json::value& part) {
  if (whole.is_object() && part.is_object()) {
    // Extra keys in whole are ignored, and an empty part object is always contained: {"a":1,"b":2}
    // contains {"a":1}.
    for (const auto& [key, value] : part.as_object()) {
      const auto* mine = whole.as_object().if_contains(key);
      if (!mine || !json_contains(*mine, value)) return false;
    }
    return true;
  }
  if (whole.is_array() && part.is_array()) {
    // Order and repeats don't matter: [1,2,3] contains [3,1,1], and an empty part array is always
    // contained.
    for (const auto& wanted : part.as_array()) {
      bool found = false;
      for (const auto& item : whole.as_array()) {
        if (json_contains(item, wanted)) {
          found = true;
          break;
        }
      }
      if (!found) return false;
    }
    return true;
  }
  // jsonb lets an array contain a bare scalar.
  if (whole.is_array() && !part.is_structured()) {
    // Only top-level items are compared, so [[1]] does not contain 1.
    for (const auto& item : whole.as_array()) {
      if (same_scalar(item, part)) return true;
    }
    return false;
  }
  // Mismatched shapes never match, such as an array against an object or a scalar whole against a
  // structured part.
  if (whole.is_structured() || part.is_structured()) return false;
  return same_scalar(whole, part);
}

}  // namespace veridraft::db
