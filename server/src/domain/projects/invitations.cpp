/*
 * Handles project invitations: e-mail normalisation and plausibility checks, expiry tests,
 * HMAC-derived tokens whose SHA-256 digest is stored, and the row-completion helper used before
 * inserting an invitation. It also implements two RPC procedures. accept finds an invitation by
 * hashing the token, answers a repeat by the same user early, and asks acceptance_refusal for a
 * reason to refuse. It then adds or updates the membership and marks the invitation accepted.
 * my_pending lists a confirmed account's open invitations with tokens recomputed from their ids.
 */
#include "domain/projects/invitations.hpp"

#include <boost/json.hpp>

#include <algorithm>

#include "api/api_error.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"

namespace veridraft::domain {
namespace json = boost::json;
using db::Param;
using rpc::Call;

std::string normalised_email(std::string_view text) {
  std::string email{text};
  for (auto& c : email) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  email.erase(0, email.find_first_not_of(" \t"));
  email.erase(email.find_last_not_of(" \t") + 1);
  return email;
}

// Requires exactly one '@' that is neither first nor last, at most 320 bytes, and no space or
// control byte. "a@b" passes, while "a b@c", "@b" and "a@b@c" fail.
bool plausible_email(std::string_view email) {
  const auto at = email.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 >= email.size() || email.find('@', at + 1) != email.npos) {
    return false;
  }
  return email.size() <= 320 &&
         std::none_of(email.begin(), email.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// An empty expiry never expires. An unparsable one counts as expired, and an expiry equal to now
// is already expired.
bool expired(const std::string& expires_at, clock::TimePoint now) {
  if (expires_at.empty()) return false;
  const auto when = clock::parse_iso(expires_at);
  return !when || *when <= now;
}

namespace {

json::value accept(Call& call) {
  call.require_signed_in();
  const std::string token = call.text("p_token");
  if (token.empty()) Call::refuse("초대 링크가 올바르지 않습니다.");
  // On PostgreSQL the invitation row is locked for the rest of the transaction, so concurrent
  // accepts of one token wait on each other. Other dialects take no lock.
  const std::string lock = call.connection.dialect() == db::Dialect::postgres ? " FOR UPDATE" : "";
  const char* columns = "SELECT id, project_id, email, role, status, expires_at, accepted_by FROM invitations ";
  // The token from the mail (or the invitee's own pending list) is the proof; an invitation id
  // alone is not.
  const auto found = call.connection.exec(std::string{columns} + "WHERE token_digest = $1" + lock,
                                          {Param::of(crypto::sha256_hex(token))});
  if (found.empty()) Call::refuse("초대를 찾을 수 없습니다 — 링크가 올바른지 확인하세요.");
  const auto& row = found.rows[0];
  const std::string id = row[0].value_or(""), project = row[1].value_or(""), role = row[3].value_or("viewer");
  const std::string status = row[4].value_or("");
  // Only a repeat by the user who accepted returns the project id. A null accepted_by never equals
  // the caller.
  if (status == "accepted" && row[6] == call.caller.user_id) return json::value(project);
  // acceptance_refusal checks revoked, then not pending, then expired, then a different address,
  // and uses the caller's e-mail from the call.
  const std::string refusal = acceptance_refusal({status, row[5].value_or(""), row[2].value_or("")}, call.caller.email,
                                                 std::chrono::system_clock::now());
  if (!refusal.empty()) Call::refuse(refusal);

  const std::string now = clock::now_iso();
  const auto existing = call.connection.exec("SELECT role FROM project_members WHERE project_id = $1 AND user_id = $2",
                                             {Param::of(project), Param::of(call.caller.user_id)});
  // The new membership copies project_id, role and invited_by straight from the invitation row in
  // SQL.
  if (existing.empty()) {
    const std::string member = crypto::random_uuid();
    call.connection.exec(
        "INSERT INTO project_members (id, project_id, user_id, role, status, invited_by, created_at) "
        "SELECT $1, project_id, $2, role, 'active', invited_by, $3 FROM invitations WHERE id = $4",
        {Param::of(member), Param::of(call.caller.user_id), Param::of(now), Param::of(id)});
    call.changes.push_back({"project_members", api::RowChange::Kind::insert, {member}});
  } else if (existing.rows[0][0] != "owner") {
    const auto updated = call.connection.exec(
        "UPDATE project_members SET role = $3, status = 'active' WHERE project_id = $1 AND user_id = $2 RETURNING id",
        {Param::of(project), Param::of(call.caller.user_id), Param::of(role)});
    // at() throws if the update matched no row.
    call.changes.push_back({"project_members", api::RowChange::Kind::update, {updated.rows.at(0).at(0).value_or("")}});
  }
  call.connection.exec("UPDATE invitations SET status = 'accepted', accepted_at = $2, accepted_by = $3 WHERE id = $1",
                       {Param::of(id), Param::of(now), Param::of(call.caller.user_id)});
  call.changes.push_back({"invitations", api::RowChange::Kind::update, {id}});
  return json::value(project);
}

// The caller's open invitations with their link tokens, for an account whose address is confirmed:
// the mailbox the invitations went to is the one the account has proven.
json::value my_pending(Call& call, const api::Keys& keys) {
  call.require_signed_in();
  // Only a confirmed address is used. An unconfirmed account gets an empty array rather than an
  // error.
  const auto account =
      call.connection.exec("SELECT email FROM auth_users WHERE id = $1 AND email_confirmed_at IS NOT NULL",
                           {Param::of(call.caller.user_id)});
  json::array rows;
  if (account.empty()) return rows;
  // Addresses match case-insensitively. A null expiry counts as open, and expires_at is compared
  // with the current ISO time.
  const auto found = call.connection.exec(
      "SELECT id, project_id, email, role, expires_at FROM invitations WHERE lower(email) = lower($1) "
      "AND status = 'pending' AND (expires_at IS NULL OR expires_at > $2) ORDER BY created_at",
      {Param::of(account.at(0, "email").value_or("")), Param::of(clock::now_iso())});
  for (const auto& row : found.rows) {
    const std::string id = row[0].value_or("");
    rows.push_back(json::object{{"id", id},
                                {"project_id", row[1].value_or("")},
                                {"email", row[2].value_or("")},
                                {"role", row[3].value_or("")},
                                {"expires_at", row[4] ? json::value(*row[4]) : json::value(nullptr)},
                                {"token", invitation_token(keys, id)}});
  }
  return rows;
}

}  // namespace

// Deterministic: the same id always gives the same token, which is what lets my_pending hand out
// tokens again.
std::string invitation_token(const api::Keys& keys, std::string_view invitation_id) {
  return crypto::base64url(crypto::hmac_sha256(keys.jwt_secret, "veridraft-invitation:" + std::string{invitation_id}));
}

// A missing or non-UUID id is replaced before the token is derived. The status is forced to
// pending, and the expiry is set kInvitationDays 24-hour days ahead. The e-mail is normalised and
// then checked, and an implausible one throws 400 with "22023".
std::string fill_invitation(json::object& row, const api::Keys& keys) {
  const auto* given_id = row.if_contains("id");
  if (!given_id || !given_id->is_string() || !crypto::is_uuid(given_id->as_string())) row["id"] = crypto::random_uuid();
  const std::string token = invitation_token(keys, row["id"].as_string());
  row["token_digest"] = crypto::sha256_hex(token);
  row["status"] = "pending";
  row["expires_at"] = clock::iso(std::chrono::system_clock::now() + std::chrono::hours(24 * kInvitationDays));
  const auto* email = row.if_contains("email");
  const std::string address = email && email->is_string() ? normalised_email(email->as_string()) : std::string{};
  if (!plausible_email(address)) {
    throw api::ApiError(http::Status::bad_request, "22023", "올바른 이메일 주소를 입력하세요.");
  }
  row["email"] = address;
  return token;
}

// The inner join on projects means an invitation whose project row is missing is reported as not
// found.
std::optional<InvitationFacts> find_invitation(db::Connection& connection, const std::string& invitation_id) {
  const auto found = connection.exec(
      "SELECT i.id, i.project_id, p.name, i.email, i.role, i.status, i.expires_at FROM invitations i "
      "JOIN projects p ON p.id = i.project_id WHERE i.id = $1",
      {Param::of(invitation_id)});
  if (found.empty()) return std::nullopt;
  const auto& row = found.rows[0];
  return InvitationFacts{row[0].value_or(""), row[1].value_or(""), row[2].value_or(""), row[3].value_or(""),
                         row[4].value_or(""), row[5].value_or(""), row[6].value_or("")};
}

// Open means pending and not yet expired by the system clock.
bool invitation_open(const InvitationFacts& facts) {
  return facts.status == "pending" && !expired(facts.expires_at, std::chrono::system_clock::now());
}

std::string acceptance_refusal(const InvitationState& invitation, std::string_view caller_email, clock::TimePoint now) {
  if (invitation.status == "revoked") return "취소된 초대입니다 — 프로젝트 소유자에게 다시 요청하세요.";
  if (invitation.status != "pending") return "이미 사용된 초대입니다.";
  if (expired(invitation.expires_at, now)) return "만료된 초대입니다 — 프로젝트 소유자에게 다시 요청하세요.";
  if (normalised_email(invitation.email) != normalised_email(caller_email)) {
    return "이 초대는 다른 이메일 주소로 보낸 것입니다 — 초대받은 주소로 로그인하세요.";
  }
  return {};
}

void register_invitation_procedures(rpc::Registry& registry, const api::Keys& keys) {
  registry.add({"accept_invitation", {{"p_token", rpc::ArgType::text}}, accept});
  // keys is captured by reference, so it must outlive the registry.
  registry.add({"my_pending_invitations", {}, [&keys](Call& call) { return my_pending(call, keys); }});
}

}  // namespace veridraft::domain
