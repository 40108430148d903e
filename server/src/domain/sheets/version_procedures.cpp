/*
 * Registers three RPC procedures over sheet version chains: publishing a version, copying markups
 * from one version to another, and previewing that copy. Each handler first resolves its sheets
 * through chain_row, which also fetches the caller's project role. On Postgres, rows are locked
 * with FOR UPDATE before they are checked, and every written row id is appended to call.changes.
 * The two carry procedures share the page-frame transform, the set of ids already present and
 * carry_sources. The preview counts against the uploader's present ids only, while the carry also
 * adds every annotation id and carriedFrom already stored on the target.
 */
#include "domain/sheets/version_procedures.hpp"

#include "domain/notify/event_notifications.hpp"

#include <boost/json.hpp>

#include <cmath>
#include <set>

#include "access/capabilities.hpp"
#include "access/project_role.hpp"
#include "api/refusal.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"
#include "domain/markups/sheet_counts.hpp"
#include "domain/sheets/sheet_rules.hpp"
#include "veridraft/carry_forward.hpp"

namespace veridraft::domain {
namespace json = boost::json;
using access::Capability;
using db::Param;
using rpc::ArgType;
using rpc::Call;

namespace {

// A sheet's identity fields plus the caller's role in its project. sheet_no is empty when the row
// is a chain of its own, and role stays empty when the sheet was not found.
struct ChainRow {
  std::string id;
  std::string project_id;
  std::optional<std::string> sheet_no;
  std::string role;
};

// The sheet and the caller's role; a sheet of a foreign project looks like a missing one.
ChainRow chain_row(Call& call, const std::string& sheet_id, bool lock) {
  // With lock on Postgres, the row stays locked until the caller's transaction ends; other
  // dialects read without a row lock.
  std::string sql = "SELECT id, project_id, sheet_no FROM sheets WHERE id = $1";
  if (lock && call.connection.dialect() == db::Dialect::postgres) sql += " FOR UPDATE";
  const auto found = call.connection.exec(sql, {Param::of(sheet_id)});
  ChainRow row;
  if (!found.empty()) {
    // Columns 1 and 2 are project_id and sheet_no. sheet_no is kept as optional, so a null marks a
    // one-row chain.
    row = {sheet_id, found.rows[0][1].value_or(""), found.rows[0][2], {}};
    row.role = access::role_in_project(call.connection, call.caller, row.project_id);
  }
  if (found.empty() || !access::role_may(row.role, Capability::view)) {
    Call::refuse("도면을 찾을 수 없거나 접근 권한이 없습니다.", api::refusal::kNotMember);
  }
  return row;
}

// Collects the first column of every row in result order, with null cells read as empty strings.
std::vector<std::string> cells(const db::Result& result) {
  std::vector<std::string> values;
  for (const auto& row : result.rows) values.push_back(row[0].value_or(""));
  return values;
}

// Makes p_new_sheet the current row of its chain, unless a newer version is already current, and
// answers the sheet id either way.
json::value publish(Call& call) {
  call.require_signed_in();
  // The chain's rows are locked together in one order (below), never this row first: two racing
  // publishes of one chain would otherwise each hold the row the other waits for.
  const ChainRow sheet = chain_row(call, call.text("p_new_sheet"), false);
  // Rights are checked before any lock is taken, so a caller without uploadSheets never waits on
  // or blocks the chain.
  Call::require(sheet.role, Capability::uploadSheets, "도면 버전을 게시할 권한이 없습니다.");
  if (call.connection.dialect() == db::Dialect::postgres) {
    if (sheet.sheet_no) {
      // Only the locks matter here; the selected ids are not used. Other dialects take no row
      // locks.
      call.connection.exec("SELECT id FROM sheets WHERE project_id = $1 AND sheet_no = $2 ORDER BY id FOR UPDATE",
                           {Param::of(sheet.project_id), Param::of(*sheet.sheet_no)});
    } else {
      // A row without sheet_no is a chain of one, so only that row is locked.
      call.connection.exec("SELECT id FROM sheets WHERE id = $1 FOR UPDATE", {Param::of(sheet.id)});
    }
  }
  // Refuses the whole publish when any row of the chain is locked.
  refuse_if_locked(call.connection, {sheet.id});
  const std::string now = clock::now_iso();
  // Holds the published row and every row it displaces, reported together as one update.
  std::vector<std::string> changed{sheet.id};
  if (sheet.sheet_no) {
    // An upload overtaken by a newer version of the chain (the slower of two racing uploaders)
    // must not make the older drawing current.
    const auto newer = call.connection.exec(
        "SELECT o.id FROM sheets s JOIN sheets o ON o.project_id = s.project_id AND o.sheet_no = s.sheet_no "
        "WHERE s.id = $1 AND NOT s.is_current AND s.superseded_by IS NULL AND o.id <> s.id AND o.is_current "
        "AND COALESCE(o.version_no, 1) > COALESCE(s.version_no, 1)",
        {Param::of(sheet.id)});
    // Example: versions 2 and 3 upload together and 3 publishes first. When 2 then publishes, 3 is
    // current with a higher version_no, so 2 only records superseded_by = 3 and stays not current.
    // A null version_no counts as 1.
    if (!newer.empty()) {
      call.connection.exec("UPDATE sheets SET superseded_by = $2, updated_at = $3 WHERE id = $1",
                           {Param::of(sheet.id), Param::optional(newer.rows[0][0]), Param::of(now)});
      // This early answer skips the project timestamp and the notification; only the sheet row is
      // reported as changed.
      call.changes.push_back({"sheets", api::RowChange::Kind::update, changed});
      return json::value(sheet.id);
    }
    // Every other current row of the chain is demoted and pointed at the new sheet. RETURNING
    // gives their ids for the change list.
    const auto displaced = call.connection.exec(
        "UPDATE sheets SET is_current = false, superseded_by = $3, updated_at = $4 WHERE project_id = $1 "
        "AND sheet_no = $2 AND id <> $3 AND is_current RETURNING id",
        {Param::of(sheet.project_id), Param::of(*sheet.sheet_no), Param::of(sheet.id), Param::of(now)});
    for (auto& id : cells(displaced)) changed.push_back(std::move(id));
  }
  // Clearing superseded_by also restores a row that was current before and is published again.
  call.connection.exec("UPDATE sheets SET is_current = true, superseded_by = NULL, updated_at = $2 WHERE id = $1",
                       {Param::of(sheet.id), Param::of(now)});
  // The project's updated_at moves with every publish that makes a row current.
  call.connection.exec("UPDATE projects SET updated_at = $2 WHERE id = $1",
                       {Param::of(sheet.project_id), Param::of(now)});
  call.changes.push_back({"sheets", api::RowChange::Kind::update, changed});
  call.changes.push_back({"projects", api::RowChange::Kind::update, {sheet.project_id}});
  notify_sheet_version(call.connection, call.caller, sheet.project_id, sheet.id, call.changes);
  return json::value(sheet.id);
}

// "carry_<epoch ms>_<7 base-36 characters>", the form the upload preview gives carried ids.
std::string carried_id() {
  // Each of the first seven token characters becomes a digit or lowercase letter by its byte value
  // modulo 36; e.g. byte 37 becomes '1'.
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  const std::string random = crypto::random_token(7);
  std::string suffix;
  for (const char c : random.substr(0, 7)) suffix += kDigits[static_cast<unsigned char>(c) % 36];
  // Milliseconds since the epoch from the system clock, so ids made in the same millisecond differ
  // only in the suffix.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  return "carry_" + std::to_string(ms) + "_" + suffix;
}

// A page frame argument {width, height, cropX, cropY, cropWidth, cropHeight, rotation}; fields
// left out are 0. Refuses anything that is not a finite number.
veridraft::CarryPageFrame page_frame(const json::value& value, std::string_view name) {
  veridraft::CarryPageFrame frame;
  if (!value.is_object()) Call::refuse(std::string{name} + " must be a page frame object.");
  const auto& object = value.as_object();
  // Missing or null fields read as 0. A string or non-finite value refuses, naming argument and
  // field, e.g. "p_from_page.cropX must be a finite number."
  const auto number = [&](std::string_view field) -> double {
    const auto* found = object.if_contains(field);
    if (!found || found->is_null()) return 0;
    if (!found->is_number() || !std::isfinite(found->to_number<double>())) {
      Call::refuse(std::string{name} + "." + std::string{field} + " must be a finite number.");
    }
    return found->to_number<double>();
  };
  frame.media_width = number("width");
  frame.media_height = number("height");
  frame.crop_x = number("cropX");
  frame.crop_y = number("cropY");
  frame.crop_width = number("cropWidth");
  frame.crop_height = number("cropHeight");
  // Rotation is rounded to the nearest integer, halves away from zero: 89.4 gives 89, 44.5 gives
  // 45.
  frame.rotation = static_cast<int>(std::lround(number("rotation")));
  return frame;
}

// Without both frames the pages count as equal (the call of a client that does not send them).
veridraft::CarryTransform carry_transform_of(const Call& call) {
  if (call.is_null("p_from_page") || call.is_null("p_to_page")) return {};
  return veridraft::carry_transform(page_frame(call.json("p_from_page"), "p_from_page"),
                                    page_frame(call.json("p_to_page"), "p_to_page"));
}

using IdSet = std::set<std::string, std::less<>>;

// The ids of the new file's embedded annotations (ids and carriedFrom), given by the uploader.
IdSet present_in_file(const Call& call) {
  IdSet present;
  // An absent list gives an empty set, so nothing is skipped for being embedded in the file.
  if (call.is_null("p_present_ids")) return present;
  for (auto& id : call.list("p_present_ids")) present.insert(std::move(id));
  return present;
}

// Live markups only (deleted_at null), in creation order with id as the tie-break. Callers read
// the columns by index in exactly this order.
db::Result carry_sources(Call& call, const std::string& sheet_id) {
  return call.connection.exec(
      "SELECT ann_id, kind, payload, page_index, layer, review_status, author, visibility, published_by, "
      "published_at FROM markups WHERE sheet_id = $1 AND deleted_at IS NULL ORDER BY created_at, id",
      {Param::of(sheet_id)});
}

// The payload's geometry points moved onto the new page.
void move_points(json::object& payload, const veridraft::CarryTransform& transform) {
  // Only payload.geometry.points is moved. Points without numeric x and y stay as they are, and
  // other geometry fields are untouched.
  auto* geometry = payload.if_contains("geometry");
  if (!geometry || !geometry->is_object()) return;
  auto* points = geometry->as_object().if_contains("points");
  if (!points || !points->is_array()) return;
  for (auto& point : points->as_array()) {
    if (!point.is_object()) continue;
    auto& xy = point.as_object();
    const auto* x = xy.if_contains("x");
    const auto* y = xy.if_contains("y");
    if (!x || !y || !x->is_number() || !y->is_number()) continue;
    const auto moved = veridraft::carry_point(transform, {x->to_number<double>(), y->to_number<double>()});
    // Coordinates are written back as doubles in place, so the caller's payload object changes.
    xy["x"] = moved.x;
    xy["y"] = moved.y;
  }
}

// Needs only the source sheet and writes nothing, so no target rows join the present set.
json::value carry_preview(Call& call) {
  call.require_signed_in();
  const ChainRow from = chain_row(call, call.text("p_from_sheet"), false);
  Call::require(from.role, Capability::uploadSheets, "마크업을 이어받을 권한이 없습니다.");
  const auto transform = carry_transform_of(call);
  const IdSet present = present_in_file(call);
  std::size_t count = 0;
  for (const auto& row : carry_sources(call, from.id).rows) {
    if (veridraft::is_carried(transform, present, row[0].value_or(""))) ++count;
  }
  // flag is the name string of carry_flag computed from the transform and the count.
  return json::object{{"count", static_cast<std::int64_t>(count)},
                      {"flag", std::string{veridraft::carry_flag_name(veridraft::carry_flag(transform, count))}}};
}

json::value carry_forward(Call& call) {
  call.require_signed_in();
  const ChainRow from = chain_row(call, call.text("p_from_sheet"), false);
  // The target is locked on Postgres because rows are inserted under it; the source is only read.
  const ChainRow to = chain_row(call, call.text("p_to_sheet"), true);
  if (from.id == to.id) Call::refuse("같은 도면으로는 마크업을 이어받을 수 없습니다.");
  // Both sheets must share the project and a non-null sheet_no. A sheet without sheet_no is a
  // chain of its own and never qualifies.
  if (from.project_id != to.project_id || !from.sheet_no || from.sheet_no != to.sheet_no) {
    Call::refuse("같은 도면의 버전 사이에서만 마크업을 이어받을 수 있습니다.");
  }
  // Upload rights are checked on the target's role; the source needs only view, which chain_row
  // enforces.
  Call::require(to.role, Capability::uploadSheets, "마크업을 이어받을 권한이 없습니다.");
  refuse_if_locked(call.connection, {to.id});
  const auto transform = carry_transform_of(call);

  // Everything already on the target, deleted rows included: a carried row that a user then
  // deleted must not come back with the next repeat.
  IdSet present = present_in_file(call);
  for (const auto& row :
       call.connection.exec("SELECT ann_id, payload FROM markups WHERE sheet_id = $1", {Param::of(to.id)}).rows) {
    present.insert(row[0].value_or(""));
    boost::system::error_code error;
    // An unparsable or non-object payload still adds its ann_id but contributes no carriedFrom.
    const auto payload = json::parse(row[1].value_or("{}"), error);
    if (error || !payload.is_object()) continue;
    if (const auto* source = payload.as_object().if_contains("carriedFrom"); source && source->is_string()) {
      present.insert(std::string{source->as_string()});
    }
  }
  const auto sources = carry_sources(call, from.id);
  const std::string now = clock::now_iso();
  std::vector<std::string> inserted;
  for (const auto& row : sources.rows) {
    const std::string source_ann = row[0].value_or("");
    if (!veridraft::is_carried(transform, present, source_ann)) continue;
    boost::system::error_code error;
    auto parsed = json::parse(row[2].value_or("{}"), error);
    // A payload that fails to parse is replaced by an empty object, which then carries only id and
    // carriedFrom.
    json::object payload = !error && parsed.is_object() ? parsed.as_object() : json::object{};
    // Two ids per copy: ann goes into the payload as its annotation id, while id is the new row's
    // uuid.
    const std::string ann = carried_id();
    payload["id"] = ann;
    payload["carriedFrom"] = source_ann;
    move_points(payload, transform);
    const std::string id = crypto::random_uuid();
    // $14 fills both created_at and updated_at. A null review_status becomes none and a null
    // visibility becomes private; page_index goes through to_integer.
    call.connection.exec(
        "INSERT INTO markups (id, sheet_id, project_id, ann_id, kind, payload, page_index, layer, review_status, "
        "author, visibility, published_by, published_at, created_at, updated_at) "
        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $14)",
        {Param::of(id), Param::of(to.id), Param::of(to.project_id), Param::of(ann), Param::optional(row[1]),
         Param::of(json::serialize(payload)), Param::of(db::to_integer(row[3])), Param::optional(row[4]),
         Param::of(row[5].value_or("none")), Param::optional(row[6]), Param::of(row[7].value_or("private")),
         Param::optional(row[8]), Param::optional(row[9]), Param::of(now)});
    inserted.push_back(id);
    // Stops a second source row with the same ann_id from being carried twice in one call.
    present.insert(source_ann);
  }
  // With nothing inserted, counts are not recomputed and no change is reported.
  if (!inserted.empty()) {
    recount_sheets(call.connection, {to.id});
    call.changes.push_back({"markups", api::RowChange::Kind::insert, inserted});
    call.changes.push_back({"sheets", api::RowChange::Kind::update, {to.id}});
  }
  // The answer is the number of rows copied, which is 0 on a repeat.
  return static_cast<std::int64_t>(inserted.size());
}

}  // namespace

// Each entry pairs a procedure name with its argument list and handler; arguments marked true are
// optional. The preview takes no target sheet.
void register_version_procedures(rpc::Registry& registry) {
  registry.add({"publish_sheet_version", {{"p_new_sheet", ArgType::uuid}}, publish});
  const std::vector<rpc::Arg> carry_args{{"p_from_sheet", ArgType::uuid},
                                         {"p_to_sheet", ArgType::uuid},
                                         {"p_from_page", ArgType::json, true},
                                         {"p_to_page", ArgType::json, true},
                                         {"p_present_ids", ArgType::text_list, true}};
  registry.add({"carry_forward_markups", carry_args, carry_forward});
  registry.add({"preview_carry_forward",
                {{"p_from_sheet", ArgType::uuid},
                 {"p_from_page", ArgType::json, true},
                 {"p_to_page", ArgType::json, true},
                 {"p_present_ids", ArgType::text_list, true}},
                carry_preview});
}

}  // namespace veridraft::domain
