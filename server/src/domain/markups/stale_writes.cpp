/*
 * Keeps an author's autosave from undoing another member's change. mark_foreign_change runs before
 * such a change and stamps the row with the server time and the author's own updatedAt.
 * drop_stale_markup_writes later compares incoming records against that stamp through
 * is_stale_write. clear_foreign_change removes the stamps once the author has written the row
 * again.
 */
#include "domain/markups/stale_writes.hpp"

#include <boost/json.hpp>

#include <map>
#include <set>

#include "clock/iso_time.hpp"

namespace veridraft::domain {
namespace json = boost::json;
using db::Param;

bool is_stale_write(std::string_view record_updated_at, std::string_view author_version_at,
                    std::string_view foreign_edit_at) {
  const auto record = clock::parse_iso(record_updated_at);
  const auto reference = clock::parse_iso(author_version_at.empty() ? foreign_edit_at : author_version_at);
  // With neither stamp there is nothing to compare, so the record is kept.
  if (!reference) return false;
  // A record without a usable time cannot prove it is newer.
  return !record || *record <= *reference;
}

std::string record_updated_at(const json::value& payload) {
  if (!payload.is_object()) return {};
  const auto* updated = payload.as_object().if_contains("updatedAt");
  if (!updated) return {};
  if (updated->is_string()) return std::string{updated->as_string()};
  // A numeric stamp goes through double and is truncated to an integer, so 1700000000123 becomes
  // "1700000000123".
  if (updated->is_number()) return std::to_string(static_cast<std::int64_t>(updated->to_number<double>()));
  return {};
}

void mark_foreign_change(db::Connection& connection, const std::vector<std::string>& ids) {
  const std::string now = clock::now_iso();
  for (const auto& id : ids) {
    const auto row = connection.exec("SELECT payload FROM markups WHERE id = $1", {Param::of(id)});
    // A missing row is skipped instead of refused.
    if (row.empty()) continue;
    boost::system::error_code error;
    const auto payload = json::parse(row.rows[0][0].value_or("{}"), error);
    const std::string version = error ? std::string{} : record_updated_at(payload);
    // COALESCE keeps the first author_version_at across repeated foreign changes until
    // clear_foreign_change resets it, so the reference stays at the author's copy from before the
    // first change.
    connection.exec(
        "UPDATE markups SET foreign_edit_at = $2, author_version_at = COALESCE(author_version_at, $3) WHERE id = $1",
        {Param::of(id), Param::of(now), version.empty() ? Param::null() : Param::of(version)});
  }
}

void clear_foreign_change(db::Connection& connection, const api::Caller& caller, const std::vector<std::string>& ids) {
  // Signed-out callers and empty lists change nothing. The author filter means only the caller's
  // own rows lose their marks.
  if (!caller.signed_in() || ids.empty()) return;
  std::string sql =
      "UPDATE markups SET foreign_edit_at = NULL, author_version_at = NULL "
      "WHERE author = $1 AND foreign_edit_at IS NOT NULL AND id IN (";
  db::Params params{Param::of(caller.user_id)};
  for (const auto& id : ids) {
    if (params.size() > 1) sql += ",";
    params.push_back(Param::of(id));
    sql += "$" + std::to_string(params.size());
  }
  connection.exec(sql + ")", params);
}

namespace {

std::string record_time(const json::object& row) {
  const auto* payload = row.if_contains("payload");
  return payload ? record_updated_at(*payload) : std::string{};
}

std::string text_of(const json::object& row, const char* key) {
  const auto* value = row.if_contains(key);
  return value && value->is_string() ? std::string{value->as_string()} : std::string{};
}

}  // namespace

std::size_t drop_stale_markup_writes(db::Connection& connection, const api::Caller& caller,
                                     std::vector<json::object>& rows) {
  if (!caller.signed_in()) return 0;
  // (sheet, ann) → (author_version_at, foreign_edit_at) of rows another member changed.
  std::map<std::string, std::set<std::string>> wanted;
  // Rows are grouped by sheet so each sheet needs one query listing all its ann_ids.
  for (const auto& row : rows) wanted[text_of(row, "sheet_id")].insert(text_of(row, "ann_id"));
  std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> touched;
  for (const auto& [sheet, anns] : wanted) {
    std::string sql =
        "SELECT ann_id, author_version_at, foreign_edit_at FROM markups WHERE sheet_id = $1 AND foreign_edit_at IS NOT "
        "NULL "
        "AND ann_id IN (";
    db::Params params{Param::of(sheet)};
    for (const auto& ann : anns) {
      if (params.size() > 1) sql += ",";
      params.push_back(Param::of(ann));
      sql += "$" + std::to_string(params.size());
    }
    sql += ")";
    // Only rows with foreign_edit_at set come back, so touched holds just the annotations another
    // member changed.
    for (const auto& row : connection.exec(sql, params).rows) {
      touched[{sheet, row[0].value_or("")}] = {row[1].value_or(""), row[2].value_or("")};
    }
  }
  // With no foreign changes, every row is kept and no parsing is done.
  if (touched.empty()) return 0;
  const auto before = rows.size();
  std::erase_if(rows, [&](const json::object& row) {
    const auto found = touched.find({text_of(row, "sheet_id"), text_of(row, "ann_id")});
    // A row whose annotation has no foreign change is always kept; the others go through the stamp
    // comparison.
    return found != touched.end() && is_stale_write(record_time(row), found->second.first, found->second.second);
  });
  return before - rows.size();
}

}  // namespace veridraft::domain
