#pragma once

#include <boost/json/value.hpp>

#include <string>
#include <vector>

#include "db/connection.hpp"

namespace veridraft::domain {

// Every client draws a markup from its payload; one row it cannot draw must not reach anyone.
// A drawable payload is an object whose `geometry` is an object with a `type` among "rect",
// "ellipse", "polygon", "line", "point" and `points`, a list of at most kMaxMarkupPoints objects
// with finite numeric `x` and `y`; its `style`, when present, is an object.
inline constexpr std::size_t kMaxMarkupPoints = 20000;

// The user's message naming what is wrong with the payload, or empty when it is drawable.
// Pure; safe from any thread.
std::string markup_payload_problem(const boost::json::value& payload);

// After rows of `markups` were written (inside the writer's transaction): throws api::ApiError
// (400 P0001, "마크업 데이터가 올바르지 않습니다 — …") when one of them is not drawable, so the
// whole write rolls back.
void check_written_markups(db::Connection& connection, const std::vector<std::string>& ids);

// The same refusal for a payload about to be written by a procedure; the message names the
// annotation when one is given.
void refuse_undrawable_payload(const boost::json::value& payload, const std::string& ann_id = {});

// A copy of the payload without the keys the server manages (author, visibility, publish
// columns); an empty object for anything but an object.
boost::json::value clean_payload(const boost::json::value& payload);

// Whether the review status is one of the engine's, so the server's and the client's lists never
// differ.
bool known_review_status(std::string_view status);

}  // namespace veridraft::domain
