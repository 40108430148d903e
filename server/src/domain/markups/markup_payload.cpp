/*
 * Validates and cleans up markup payload JSON. markup_payload_problem walks the payload's
 * structure and returns a user-facing message for the first defect, or an empty string. The two
 * refusal entry points turn a non-empty message into a 400 ApiError: one for a payload in hand,
 * the other for rows already written, which it rereads from the table. clean_payload strips the
 * keys the server manages, and known_review_status checks a status against the engine's list.
 */
#include "domain/markups/markup_payload.hpp"

#include <boost/json.hpp>

#include <algorithm>
#include <cmath>

#include "veridraft/annotation_rules.hpp"

#include "api/api_error.hpp"

namespace veridraft::domain {
namespace json = boost::json;
using db::Param;

namespace {

// A missing key (null pointer), a non-number, NaN and infinity all fail.
bool finite_number(const json::value* value) {
  return value && value->is_number() && std::isfinite(value->to_number<double>());
}

// The annotation id is appended in parentheses when one is given, for example "… — 점이 너무 많습니다
// (a1)".
[[noreturn]] void refuse(const std::string& problem, const std::string& ann_id = {}) {
  std::string message = "마크업 데이터가 올바르지 않습니다 — " + problem;
  if (!ann_id.empty()) message += " (" + ann_id + ")";
  throw api::ApiError(http::Status::bad_request, "P0001", message);
}

}  // namespace

// The checks run in order and stop at the first failure. A payload with a bad type and no points
// therefore reports only the type.
std::string markup_payload_problem(const json::value& payload) {
  if (!payload.is_object()) return "payload가 객체가 아닙니다";
  const auto& record = payload.as_object();
  const auto* geometry = record.if_contains("geometry");
  if (!geometry || !geometry->is_object()) return "geometry가 없습니다";
  const auto* type = geometry->as_object().if_contains("type");
  static constexpr std::string_view kTypes[] = {"rect", "ellipse", "polygon", "line", "point"};
  if (!type || !type->is_string() ||
      std::find(std::begin(kTypes), std::end(kTypes), std::string_view{type->as_string()}) == std::end(kTypes)) {
    return "geometry.type이 올바르지 않습니다";
  }
  const auto* points = geometry->as_object().if_contains("points");
  if (!points || !points->is_array()) return "geometry.points가 없습니다";
  // The length is checked before the coordinates, so an oversized list is refused without visiting
  // any of its points.
  if (points->as_array().size() > kMaxMarkupPoints) return "점이 너무 많습니다";
  for (const auto& point : points->as_array()) {
    if (!point.is_object() || !finite_number(point.as_object().if_contains("x")) ||
        !finite_number(point.as_object().if_contains("y"))) {
      return "geometry.points의 좌표가 올바르지 않습니다";
    }
  }
  // An absent style passes, but a null style counts as present and is refused. Keys not named here
  // are not checked at all.
  if (const auto* style = record.if_contains("style"); style && !style->is_object()) return "style이 객체가 아닙니다";
  return {};
}

void refuse_undrawable_payload(const json::value& payload, const std::string& ann_id) {
  if (auto problem = markup_payload_problem(payload); !problem.empty()) refuse(problem, ann_id);
}

// Anything that is not an object becomes {}. Otherwise every key except the four listed is kept as
// it is, including geometry.
json::value clean_payload(const json::value& payload) {
  if (!payload.is_object()) return json::object{};
  json::object copy = payload.as_object();
  // erase does nothing for a key that is absent, so the stored payload can never carry a client's
  // value for these server-set fields.
  for (const char* key : {"author", "visibility", "published_by", "published_at"}) copy.erase(key);
  return copy;
}

bool known_review_status(std::string_view status) {
  const auto& statuses = veridraft::review_statuses();
  // Compares against the value field of each row in the engine's review-status table.
  return std::any_of(statuses.begin(), statuses.end(), [&](const auto& row) { return row.value == status; });
}

// Rereads each id from the table on the writer's connection, one query per id, and skips ids with
// no row. The first bad row throws, so later ids go unchecked.
void check_written_markups(db::Connection& connection, const std::vector<std::string>& ids) {
  for (const auto& id : ids) {
    const auto row = connection.exec("SELECT ann_id, payload FROM markups WHERE id = $1", {Param::of(id)});
    if (row.empty()) continue;
    boost::system::error_code error;
    // A null payload column parses as "", which sets error and produces the "cannot read" message.
    const auto payload = json::parse(row.rows[0][1].value_or(""), error);
    const std::string problem = error ? std::string{"payload를 읽을 수 없습니다"} : markup_payload_problem(payload);
    if (!problem.empty()) refuse(problem, row.rows[0][0].value_or(""));
  }
}

}  // namespace veridraft::domain
