/*
 * Lets project members issue and revoke time-limited share links for one sheet, and lets anyone
 * holding a link open that sheet with its published markups. create and revoke are registered
 * procedures that first resolve the caller's role in the sheet's project. open_shared_sheet has no
 * caller and relies only on the token digest, expiry and revocation. Tokens are stored only as
 * SHA-256 digests, so the raw token exists only in create's response.
 */
#include "domain/sharing/share_links.hpp"

#include <boost/json.hpp>

#include "access/capabilities.hpp"
#include "access/project_role.hpp"
#include "api/refusal.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"

namespace veridraft::domain {
namespace json = boost::json;
using access::Capability;
using db::Param;
using rpc::ArgType;
using rpc::Call;

namespace {

constexpr const char* kNotShareable = "도면을 공유할 권한이 없습니다.";

json::value create(Call& call) {
  call.require_signed_in();
  const std::string sheet = call.text("p_sheet_id");
  // A null p_ttl_hours takes the default. With the maximum of 24*90 = 2160, a value of 200 passes,
  // while 0 or 2161 is refused.
  const auto hours = call.is_null("p_ttl_hours") ? kShareLinkDefaultHours : call.integer("p_ttl_hours");
  if (hours < 1 || hours > kShareLinkMaxHours) Call::refuse("공유 링크의 유효 기간이 올바르지 않습니다.");
  const auto found = call.connection.exec("SELECT project_id FROM sheets WHERE id = $1", {Param::of(sheet)});
  const std::string project = found.empty() ? std::string{} : found.rows[0][0].value_or("");
  const auto role = project.empty() ? std::string{} : access::role_in_project(call.connection, call.caller, project);
  // A missing sheet and a sheet the caller may not view get the same refusal, so the reply does
  // not show whether the sheet exists.
  if (!access::role_may(role, Capability::view)) {
    Call::refuse("도면을 찾을 수 없거나 접근 권한이 없습니다.", api::refusal::kNotMember);
  }
  // Viewers get this far; only roles with shareSheets may go on.
  Call::require(role, Capability::shareSheets, kNotShareable);
  // The raw token goes back to the caller once; only its digest is written.
  const std::string token = crypto::random_token(32);
  const std::string id = crypto::random_uuid();
  const auto now = std::chrono::system_clock::now();
  call.connection.exec(
      "INSERT INTO share_links (id, project_id, target_sheet_id, token_digest, created_by, created_at, expires_at) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7)",
      {Param::of(id), Param::of(project), Param::of(sheet), Param::of(crypto::sha256_hex(token)),
       Param::of(call.caller.user_id), Param::of(clock::iso(now)),
       Param::of(clock::iso(now + std::chrono::hours(hours)))});
  // Adds the new row to the call's list of changed rows.
  call.changes.push_back({"share_links", api::RowChange::Kind::insert, {id}});
  return json::object{{"token", token}, {"id", id}};
}

json::value revoke(Call& call) {
  call.require_signed_in();
  const std::string id = call.text("p_id");
  const auto found = call.connection.exec("SELECT project_id FROM share_links WHERE id = $1", {Param::of(id)});
  const std::string project = found.empty() ? std::string{} : found.rows[0][0].value_or("");
  const auto role = project.empty() ? std::string{} : access::role_in_project(call.connection, call.caller, project);
  if (!access::role_may(role, Capability::view))
    Call::refuse("공유 링크를 찾을 수 없습니다.", api::refusal::kNotMember);
  Call::require(role, Capability::shareSheets, kNotShareable);
  // The revoked_at IS NULL guard keeps the first revocation time. Revoking again changes nothing,
  // yet still records an update.
  call.connection.exec("UPDATE share_links SET revoked_at = $2 WHERE id = $1 AND revoked_at IS NULL",
                       {Param::of(id), Param::of(clock::now_iso())});
  call.changes.push_back({"share_links", api::RowChange::Kind::update, {id}});
  return nullptr;
}

// Missing or malformed payload text becomes an empty object, so one bad markup does not fail the
// whole sheet.
json::value parsed_payload(const std::optional<std::string>& text) {
  boost::system::error_code error;
  auto value = json::parse(text.value_or("{}"), error);
  return error ? json::value(json::object{}) : value;
}

}  // namespace

void register_share_link_procedures(rpc::Registry& registry) {
  registry.add(
      {"create_sheet_share_token", {{"p_sheet_id", ArgType::uuid}, {"p_ttl_hours", ArgType::integer, true}}, create});
  registry.add({"revoke_sheet_share_token", {{"p_id", ArgType::uuid}}, revoke});
}

std::optional<SharedSheet> open_shared_sheet(db::Connection& connection, const std::string& token) {
  if (token.empty()) return std::nullopt;
  const auto found = connection.exec(
      "SELECT p.name, s.name, s.page_count, s.file_type, s.storage_path, s.id FROM share_links l "
      "JOIN sheets s ON s.id = l.target_sheet_id JOIN projects p ON p.id = l.project_id "
      "WHERE l.token_digest = $1 AND l.revoked_at IS NULL AND l.expires_at > $2",
      {Param::of(crypto::sha256_hex(token)), Param::of(clock::now_iso())});
  // A link whose sheet has no stored file opens nothing, just like an unknown token.
  if (found.empty() || !found.rows[0][4] || found.rows[0][4]->empty()) return std::nullopt;
  const auto& row = found.rows[0];
  SharedSheet sheet{row[0].value_or(""),
                    row[1].value_or(""),
                    row[2] ? db::to_integer(row[2]) : 1,
                    row[3].value_or("pdf"),
                    *row[4],
                    {}};
  // value_or covers a null file_type; this line also replaces an empty one.
  if (sheet.file_type.empty()) sheet.file_type = "pdf";
  const auto markups = connection.exec(
      "SELECT ann_id, kind, payload, page_index, layer, review_status FROM markups WHERE sheet_id = $1 "
      "AND visibility = 'published' AND deleted_at IS NULL ORDER BY created_at, id",
      {Param::of(row[5].value_or(""))});
  for (const auto& m : markups.rows) {
    sheet.markups.push_back(json::object{{"ann_id", m[0].value_or("")},
                                         {"kind", m[1] ? json::value(*m[1]) : json::value(nullptr)},
                                         {"payload", parsed_payload(m[2])},
                                         {"page_index", db::to_integer(m[3])},
                                         {"layer", m[4] ? json::value(*m[4]) : json::value(nullptr)},
                                         {"review_status", m[5].value_or("none")}});
  }
  return sheet;
}

}  // namespace veridraft::domain
