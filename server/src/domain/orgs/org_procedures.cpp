/*
 * RPC procedures for organisations: creating one, accepting an invite code, fetching a pending
 * code again, and moving a project into or out of an organisation. It also holds the helpers that
 * derive invite codes and complete new invitation rows. A code is an HMAC of the invitation id
 * under the server's jwt secret, and only its SHA-256 digest is stored. accept hashes the typed
 * code to find the row, and org_invitation_code recomputes the code from the id. Each procedure
 * works on the call's connection and appends row changes to call.changes.
 */
#include "domain/orgs/org_procedures.hpp"

#include <boost/json.hpp>

#include "api/api_error.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"
#include "domain/projects/invitations.hpp"
#include "domain/workflows/workflow_fields.hpp"

namespace veridraft::domain {
namespace json = boost::json;
using db::Param;
using rpc::ArgType;
using rpc::Call;

namespace {

// The limit counts bytes, not characters. 100 Hangul syllables at 3 UTF-8 bytes each are exactly
// 300 and still pass.
constexpr std::size_t kMaxOrgNameBytes = 300;

// An empty string means the user is not a member; callers test emptiness for membership.
std::string caller_role(db::Connection& connection, const std::string& org, const std::string& user) {
  const auto found = connection.exec("SELECT role FROM org_members WHERE org_id = $1 AND user_id = $2",
                                     {Param::of(org), Param::of(user)});
  return found.empty() ? std::string{} : found.rows[0][0].value_or("");
}

json::value create_org(Call& call) {
  call.require_signed_in();
  // Trimming comes before the emptiness check, so a name of only spaces is refused.
  const auto name = trimmed(call.text("p_name"));
  if (name.empty()) Call::refuse("조직 이름을 입력하세요.");
  if (name.size() > kMaxOrgNameBytes) Call::refuse("조직 이름이 너무 깁니다.");
  const auto business_no = trimmed_or_null(call.optional_text("p_business_no"));
  const std::string id = crypto::random_uuid();
  const std::string now = clock::now_iso();
  // The organisation row and the creator's owner membership are written in the same call. This
  // insert is the only place in these procedures that gives the role "owner".
  call.connection.exec(
      "INSERT INTO orgs (id, name, business_no, created_by, created_at) VALUES ($1, $2, $3, $4, $5)",
      {Param::of(id), Param::of(name), Param::optional(business_no), Param::of(call.caller.user_id), Param::of(now)});
  const std::string member = crypto::random_uuid();
  call.connection.exec(
      "INSERT INTO org_members (id, org_id, user_id, role, created_at) VALUES ($1, $2, $3, 'owner', $4)",
      {Param::of(member), Param::of(id), Param::of(call.caller.user_id), Param::of(now)});
  call.changes.push_back({"orgs", api::RowChange::Kind::insert, {id}});
  call.changes.push_back({"org_members", api::RowChange::Kind::insert, {member}});
  return json::object{{"id", id},
                      {"name", name},
                      {"business_no", business_no ? json::value(*business_no) : json::value(nullptr)},
                      {"created_at", now}};
}

json::value accept(Call& call) {
  call.require_signed_in();
  // Trimmed so whitespace copied along with the code does not change the digest used for the
  // lookup.
  const std::string code = trimmed(call.text("p_token"));
  if (code.empty()) Call::refuse("초대 코드를 입력하세요.");
  const auto found = call.connection.exec(
      "SELECT id, org_id, email, role, status, expires_at FROM org_invitations WHERE token_digest = $1",
      {Param::of(crypto::sha256_hex(code))});
  constexpr const char* kUnknown = "초대 코드가 올바르지 않습니다.";
  if (found.empty()) Call::refuse(kUnknown, "invite_unknown");
  const auto& row = found.rows[0];
  // A null role on the invitation becomes "member".
  const std::string id = row[0].value_or(""), org = row[1].value_or(""), role = row[3].value_or("member");
  const std::string status = row[4].value_or("");
  // The address is proven by sign-up confirmation: an unconfirmed account cannot accept.
  const auto account = call.connection.exec("SELECT email, email_confirmed_at FROM auth_users WHERE id = $1",
                                            {Param::of(call.caller.user_id)});
  // Both an unconfirmed account and a different address get the same refusal. This check comes
  // before the status checks, so another address learns nothing about the invitation's state.
  const bool confirmed = !account.empty() && account.rows[0][1];
  const std::string email = account.empty() ? std::string{} : account.rows[0][0].value_or("");
  if (!confirmed || normalised_email(email) != normalised_email(row[2].value_or(""))) {
    Call::refuse("이 초대 코드는 다른 이메일 주소로 발급되었습니다 — 초대받은 주소로 로그인하세요.",
                 "invite_other_address");
  }
  const bool mine = !caller_role(call.connection, org, call.caller.user_id).empty();
  // A member repeating an accepted code gets the organisation id again. A non-member with an
  // accepted code falls through to "invite_used".
  if (status == "accepted" && mine) return json::value(org);
  if (status == "revoked") Call::refuse("회수된 초대 코드입니다.", "invite_revoked");
  if (status != "pending") Call::refuse("이미 사용된 초대 코드입니다.", "invite_used");
  if (expired(row[5].value_or(""), std::chrono::system_clock::now())) {
    Call::refuse("만료된 초대 코드입니다 — 관리자에게 새 코드를 요청하세요.", "invite_expired");
  }
  const std::string now = clock::now_iso();
  // An existing member keeps their current role; only the invitation is marked accepted.
  if (!mine) {
    const std::string member = crypto::random_uuid();
    call.connection.exec(
        "INSERT INTO org_members (id, org_id, user_id, role, created_at) VALUES ($1, $2, $3, $4, $5)",
        {Param::of(member), Param::of(org), Param::of(call.caller.user_id), Param::of(role), Param::of(now)});
    call.changes.push_back({"org_members", api::RowChange::Kind::insert, {member}});
  }
  call.connection.exec(
      "UPDATE org_invitations SET status = 'accepted', accepted_by = $2, accepted_at = $3 WHERE id = $1",
      {Param::of(id), Param::of(call.caller.user_id), Param::of(now)});
  call.changes.push_back({"org_invitations", api::RowChange::Kind::update, {id}});
  return json::value(org);
}

json::value move_project(Call& call) {
  call.require_signed_in();
  const std::string project = call.text("p_project");
  const auto target = call.optional_text("p_org");
  const auto owned = call.connection.exec("SELECT 1 FROM projects WHERE id = $1 AND owner_id = $2",
                                          {Param::of(project), Param::of(call.caller.user_id)});
  // Only the project's owner passes. Others are forbidden before the target organisation is
  // checked.
  if (owned.empty()) Call::forbid("자신이 소유한 프로젝트만 옮길 수 있습니다.", "not_project_owner");
  // Moving back to personal (no p_org) needs no organisation role.
  if (target) {
    const auto role = caller_role(call.connection, *target, call.caller.user_id);
    if (role != "owner" && role != "admin") {
      Call::forbid("소유자나 관리자인 조직으로만 프로젝트를 옮길 수 있습니다.", "not_org_admin");
    }
  }
  // Param::optional writes null for a missing p_org, which detaches the project from any
  // organisation.
  call.connection.exec("UPDATE projects SET org_id = $2, updated_at = $3 WHERE id = $1",
                       {Param::of(project), Param::optional(target), Param::of(clock::now_iso())});
  call.changes.push_back({"projects", api::RowChange::Kind::update, {project}});
  return nullptr;
}

}  // namespace

// The prefix differs from the one for project invitations, so the same id yields different codes
// for the two kinds.
std::string org_invite_code(const api::Keys& keys, std::string_view invitation_id) {
  return crypto::base64url(
      crypto::hmac_sha256(keys.jwt_secret, "veridraft-org-invitation:" + std::string{invitation_id}));
}

std::string fill_org_invitation(json::object& row, const api::Keys& keys) {
  const auto* given_id = row.if_contains("id");
  if (!given_id || !given_id->is_string() || !crypto::is_uuid(given_id->as_string())) row["id"] = crypto::random_uuid();
  const std::string code = org_invite_code(keys, row["id"].as_string());
  row["token_digest"] = crypto::sha256_hex(code);
  row["status"] = "pending";
  row["expires_at"] = clock::iso(std::chrono::system_clock::now() + std::chrono::hours(24 * kOrgInvitationDays));
  const auto* role = row.if_contains("role");
  if (!role || role->is_null()) row["role"] = "member";
  const auto* email = row.if_contains("email");
  const std::string address = email && email->is_string() ? normalised_email(email->as_string()) : std::string{};
  if (!plausible_email(address)) {
    throw api::ApiError(http::Status::bad_request, "22023", "올바른 이메일 주소를 입력하세요.");
  }
  row["email"] = address;
  return code;
}

void register_org_procedures(rpc::Registry& registry, const api::Keys& keys) {
  registry.add({"create_org", {{"p_name", ArgType::text}, {"p_business_no", ArgType::text, true}}, create_org});
  registry.add({"accept_org_invitation", {{"p_token", ArgType::text}}, accept});
  // keys is captured by reference, which is why it must outlive the registry.
  registry.add({"org_invitation_code", {{"p_id", ArgType::uuid}}, [&keys](Call& call) -> json::value {
                  call.require_signed_in();
                  // The join admits only owners and admins of the invitation's organisation, and
                  // only pending invitations. Every other case gets the same "invite_unknown"
                  // refusal.
                  const auto found = call.connection.exec(
                      "SELECT i.id FROM org_invitations i JOIN org_members m ON m.org_id = i.org_id "
                      "AND m.user_id = $2 AND m.role IN ('owner', 'admin') WHERE i.id = $1 AND i.status = 'pending'",
                      {Param::of(call.text("p_id")), Param::of(call.caller.user_id)});
                  if (found.empty()) Call::refuse("초대 코드를 찾을 수 없습니다.", "invite_unknown");
                  return json::value(org_invite_code(keys, call.text("p_id")));
                }});
  registry.add({"move_project_to_org", {{"p_project", ArgType::uuid}, {"p_org", ArgType::uuid, true}}, move_project});
}

}  // namespace veridraft::domain
