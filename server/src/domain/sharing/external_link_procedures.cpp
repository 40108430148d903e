/*
 * Issues and serves external links that let someone without an account view a single issue, RFI or
 * submittal, or answer it once. Members with the target kind's manage right create and revoke
 * links. Only a SHA-256 digest of the random token is stored, and the raw token is returned once.
 * Each holder procedure starts from the token: valid_link looks it up, answering_link adds scope,
 * kind and single-use checks, and answered claims the link in one conditional update before
 * notifying. Files are attached only from paths previously issued to the same link.
 */
#include <boost/json.hpp>

#include "access/capabilities.hpp"
#include "access/project_role.hpp"
#include "api/refusal.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"
#include "domain/sharing/external_tokens.hpp"
#include "domain/workflows/workflow_fields.hpp"
#include "domain/workflows/workflow_notifications.hpp"
#include "domain/workflows/workflow_records.hpp"

namespace veridraft::domain {
namespace json = boost::json;
using access::Capability;
using db::Param;
using rpc::ArgType;
using rpc::Call;

namespace {

// Upper bound, in bytes of trimmed text, on an external answer or comment.
constexpr std::size_t kMaxAnswer = 20000;
// Upper bound on the length of a link's e-mail address.
constexpr std::size_t kMaxEmail = 320;

// Maps a client-facing target kind to its table and to the capability that lets a member manage
// its links.
struct TargetKind {
  std::string_view name;
  std::string_view table;
  Capability manage;
};
constexpr std::array<TargetKind, 3> kTargets{{
    {"issue", "issues", Capability::manageIssues},
    {"rfi", "rfis", Capability::manageRfis},
    {"submittal", "submittal_items", Capability::manageSubmittals},
}};

// A linear lookup over the three kinds. Any other name is refused, so only these table names reach
// the SQL built in managed_target.
const TargetKind& target_kind(std::string_view name) {
  for (const auto& kind : kTargets) {
    if (kind.name == name) return kind;
  }
  Call::refuse("외부 링크를 발급할 수 없는 대상입니다: " + std::string{name});
}

// The caller may manage links of the target (its kind's manager right); answers its project.
std::string managed_target(Call& call, const TargetKind& kind, const std::string& target_id) {
  // The table name comes from kTargets and the id is a bound parameter.
  const auto found = call.connection.exec("SELECT project_id FROM " + std::string{kind.table} + " WHERE id = $1",
                                          {Param::of(target_id)});
  const std::string project = found.empty() ? std::string{} : found.rows[0][0].value_or("");
  const auto role = project.empty() ? std::string{} : access::role_in_project(call.connection, call.caller, project);
  // A missing target and a project the caller cannot view get the same refusal, so the answer does
  // not reveal whether the id exists. A viewer without the manage right gets a different refusal.
  if (!access::role_may(role, Capability::view)) {
    Call::refuse("대상을 찾을 수 없거나 접근 권한이 없습니다.", api::refusal::kNotMember);
  }
  Call::require(role, kind.manage, "외부 링크를 관리할 권한이 없습니다.");
  return project;
}

json::value create(Call& call) {
  call.require_signed_in();
  const TargetKind& kind = target_kind(call.text("p_target_kind"));
  const std::string target = call.text("p_target_id");
  const std::string project = managed_target(call, kind, target);
  const std::string scope = call.text("p_scope");
  // The scope is either respond, which may answer once, or view.
  if (scope != "respond" && scope != "view") Call::refuse("알 수 없는 링크 권한입니다: " + scope);
  const auto email = trimmed_or_null(call.optional_text("p_email"));
  // An absent address skips the check. A given one needs at most kMaxEmail characters and an @.
  if (email && (email->size() > kMaxEmail || email->find('@') == std::string::npos)) {
    Call::refuse("이메일 주소가 올바르지 않습니다.");
  }
  // For example, with p_ttl_hours 48 the link expires 48 hours after now. A value of 0, a negative
  // count, or one above kExternalLinkMaxHours is refused.
  const auto hours = call.is_null("p_ttl_hours") ? kExternalLinkDefaultHours : call.integer("p_ttl_hours");
  if (hours < 1 || hours > kExternalLinkMaxHours) Call::refuse("링크의 유효 기간이 올바르지 않습니다.");
  // The raw token goes back to the creator only. The row keeps just its SHA-256 hex digest.
  const std::string token = crypto::random_token(32);
  const std::string id = crypto::random_uuid();
  // One time point serves both expires_at and created_at, so they differ by exactly the requested
  // hours.
  const auto now = std::chrono::system_clock::now();
  const std::string expires = clock::iso(now + std::chrono::hours(hours));
  call.connection.exec(
      "INSERT INTO external_tokens (id, token_digest, target_kind, target_id, project_id, scope, email, created_by, "
      "expires_at, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
      {Param::of(id), Param::of(crypto::sha256_hex(token)), Param::of(std::string{kind.name}), Param::of(target),
       Param::of(project), Param::of(scope), Param::optional(email), Param::of(call.caller.user_id), Param::of(expires),
       Param::of(clock::iso(now))});
  call.changes.push_back({"external_tokens", api::RowChange::Kind::insert, {id}});
  return json::object{{"token", token}, {"id", id}, {"expires_at", expires}};
}

json::value revoke(Call& call) {
  call.require_signed_in();
  const std::string id = call.text("p_id");
  const auto found =
      call.connection.exec("SELECT target_kind, target_id FROM external_tokens WHERE id = $1", {Param::of(id)});
  if (found.empty()) Call::refuse("링크를 찾을 수 없습니다.", api::refusal::kNotMember);
  // The link's own stored kind and target decide who may revoke it, through the same check as
  // create.
  managed_target(call, target_kind(found.rows[0][0].value_or("")), found.rows[0][1].value_or(""));
  // revoked_at IS NULL keeps the first revocation time. Revoking again still succeeds and reports
  // an update.
  call.connection.exec("UPDATE external_tokens SET revoked_at = $2 WHERE id = $1 AND revoked_at IS NULL",
                       {Param::of(id), Param::of(clock::now_iso())});
  call.changes.push_back({"external_tokens", api::RowChange::Kind::update, {id}});
  return nullptr;
}

// ---- what a link holder sees and does --------------------------------------------------------

ExternalToken valid_link(Call& call) {
  auto link = find_external_token(call.connection, call.text("p_token"), true);
  if (!link) Call::refuse(std::string{kInvalidLink}, "invalid_link");
  return *link;
}

// A link that may still answer: scope "respond", of the expected kind, not used for an answer yet.
ExternalToken answering_link(Call& call, std::string_view kind) {
  ExternalToken link = valid_link(call);
  // A link of another kind gets the same invalid_link answer as an unknown token, not a
  // kind-specific message.
  if (link.target_kind != kind) Call::refuse(std::string{kInvalidLink}, "invalid_link");
  if (link.scope != "respond") Call::forbid("이 링크는 열람 전용입니다.", "view_only");
  // This early check answers clearly before any work is done. The UPDATE in answered repeats it,
  // and that is what settles two answers that both pass this point.
  if (link.responded) Call::refuse("이 링크로는 이미 회신이 제출되었습니다.", "link_used");
  return link;
}

// Turns the first result row into an object keyed by names, matched by position, so names must
// follow the SELECT's column order. Names listed in integers become numbers, and NULL cells become
// null.
json::object cells(const db::Result& found, std::initializer_list<std::string_view> names,
                   std::initializer_list<std::string_view> integers) {
  json::object out;
  std::size_t i = 0;
  for (const auto name : names) {
    const auto& cell = found.rows.at(0).at(i++);
    bool integer = false;
    for (const auto known : integers) integer = integer || known == name;
    if (!cell)
      out[name] = nullptr;
    else if (integer)
      out[name] = db::to_integer(cell, 0);
    else
      out[name] = *cell;
  }
  return out;
}

// Redeem and each respond procedure end here, so their reply shows the record as it now stands,
// including what was just written.
json::value view(Call& call, const ExternalToken& link) {
  json::object out;
  out["token_scope"] = link.scope;
  const auto project = call.connection.exec("SELECT name FROM projects WHERE id = $1", {Param::of(link.project_id)});
  // A missing project gives an empty name instead of an error.
  out["project_name"] = project.empty() ? "" : project.rows[0][0].value_or("");
  const Param id = Param::of(link.target_id);
  if (link.target_kind == "rfi") {
    // The question column is exposed under the name body.
    out["rfi"] = cells(call.connection.exec("SELECT number, subject, status, due_date, question, answer, answered_at "
                                            "FROM rfis WHERE id = $1",
                                            {id}),
                       {"number", "subject", "status", "due_date", "body", "answer", "answered_at"}, {"number"});
  } else if (link.target_kind == "submittal") {
    out["submittal"] =
        cells(call.connection.exec("SELECT number, title, status, submittal_type, spec_section, "
                                   "revision FROM submittal_items WHERE id = $1",
                                   {id}),
              {"number", "title", "status", "submittal_type", "spec_section", "revision"}, {"number", "revision"});
  } else {
    out["issue"] = cells(call.connection.exec("SELECT number, title, status, priority, due_date, description FROM "
                                              "issues WHERE id = $1",
                                              {id}),
                         {"number", "title", "status", "priority", "due_date", "description"}, {"number"});
  }
  return out;
}

// Redeeming needs only a valid token of either scope. It records the first use and shows the
// target.
json::value redeem(Call& call) {
  const ExternalToken link = valid_link(call);
  // The first open is recorded here, by the page's own call; fetching the page does not call this.
  const auto first =
      call.connection.exec("UPDATE external_tokens SET used_at = $2 WHERE id = $1 AND used_at IS NULL RETURNING id",
                           {Param::of(link.id), Param::of(clock::now_iso())});
  if (!first.empty()) call.changes.push_back({"external_tokens", api::RowChange::Kind::update, {link.id}});
  return view(call, link);
}

// Marks the link answered (once) and tells those concerned.
void answered(Call& call, const ExternalToken& link, RecordKind kind) {
  const std::string now = clock::now_iso();
  // responded_at is set only where it is still NULL, so a second answer gets no row back and is
  // refused. used_at is filled too, for a link answered without an earlier redeem.
  const auto claimed = call.connection.exec(
      "UPDATE external_tokens SET responded_at = $2, used_at = COALESCE(used_at, $2) WHERE id = $1 AND "
      "responded_at IS NULL RETURNING id",
      {Param::of(link.id), Param::of(now)});
  if (claimed.empty()) Call::refuse("이 링크로는 이미 회신이 제출되었습니다.", "link_used");
  call.changes.push_back({"external_tokens", api::RowChange::Kind::update, {link.id}});
  // Notification goes out under "external" to the record's audience. It comes after the claim, so
  // a refused duplicate notifies no one.
  notify_record(call, {kind, link.target_id, link.project_id}, "external", record_audience(call, kind, link.target_id));
}

std::string answer_text(Call& call, std::string_view name) {
  // The text is trimmed first, so whitespace-only text counts as empty and the length limit counts
  // trimmed bytes.
  std::string text = trimmed(call.text(name));
  if (text.empty()) Call::refuse("내용을 입력하세요.");
  if (text.size() > kMaxAnswer) Call::refuse("내용이 너무 깁니다.");
  return text;
}

json::value respond_rfi(Call& call) {
  const ExternalToken link = answering_link(call, "rfi");
  const std::string text = answer_text(call, "p_answer");
  const auto found = call.connection.exec("SELECT status, answer FROM rfis WHERE id = $1", {Param::of(link.target_id)});
  const std::string status = found.rows.at(0)[0].value_or("");
  // Only an open or inReview RFI without an answer accepts one. For example, an RFI already
  // answered by a member is refused with not_open, even if this link was never used.
  if ((status != "open" && status != "inReview") || found.rows.at(0)[1].has_value()) {
    Call::refuse("현재 회신을 받을 수 있는 상태가 아닙니다.", "not_open");
  }
  const std::string now = clock::now_iso();
  // answered_by stays NULL because the answer comes from no account. The status moves to answered.
  call.connection.exec(
      "UPDATE rfis SET answer = $2, answered_by = NULL, answered_at = $3, status = 'answered', updated_at = $3 "
      "WHERE id = $1",
      {Param::of(link.target_id), Param::of(text), Param::of(now)});
  call.changes.push_back({"rfis", api::RowChange::Kind::update, {link.target_id}});
  // The activity records the status the RFI had before, for example from inReview to answered.
  log_activity(call.connection, "rfi_activity", "rfi_id", link.target_id, link.project_id, call.caller,
               {.kind = "answered", .from = status, .to = "answered"}, call.changes);
  answered(call, link, RecordKind::rfi);
  return view(call, link);
}

json::value respond_submittal(Call& call) {
  const ExternalToken link = answering_link(call, "submittal");
  const std::string text = answer_text(call, "p_comment");
  const auto disposition = call.optional_text("p_disposition");
  // The disposition is optional. Without one, the review is stored as pending.
  if (disposition && *disposition != "approved" && *disposition != "approvedAsNoted" &&
      *disposition != "reviseResubmit" && *disposition != "rejected") {
    Call::refuse("알 수 없는 검토 결과입니다: " + *disposition);
  }
  const auto found =
      call.connection.exec("SELECT status FROM submittal_items WHERE id = $1", {Param::of(link.target_id)});
  const std::string status = found.rows.at(0)[0].value_or("");
  // Closed and void items refuse. Any other status accepts a review and keeps its status here.
  if (status == "closed" || status == "void") Call::refuse("현재 의견을 받을 수 있는 상태가 아닙니다.", "not_open");
  const std::string id = crypto::random_uuid();
  const std::string now = clock::now_iso();
  // reviewer is NULL and ext_email holds the link's address, or NULL when it has none.
  // sequence_order is 0.
  call.connection.exec(
      "INSERT INTO submittal_reviews (id, item_id, project_id, reviewer, ext_email, response, comment, responded_at, "
      "sequence_order, created_at) VALUES ($1, $2, $3, NULL, $4, $5, $6, $7, 0, $7)",
      {Param::of(id), Param::of(link.target_id), Param::of(link.project_id),
       link.email.empty() ? Param::null() : Param::of(link.email), Param::of(disposition.value_or("pending")),
       Param::of(text), Param::of(now)});
  call.changes.push_back({"submittal_reviews", api::RowChange::Kind::insert, {id}});
  log_activity(call.connection, "submittal_activity", "item_id", link.target_id, link.project_id, call.caller,
               {.kind = "external", .to = disposition}, call.changes);
  answered(call, link, RecordKind::submittal);
  return view(call, link);
}

json::value respond_issue(Call& call) {
  const ExternalToken link = answering_link(call, "issue");
  const std::string text = answer_text(call, "p_comment");
  const std::string id = crypto::random_uuid();
  // The comment has no author. The link's e-mail, if any, goes into the activity entry instead.
  call.connection.exec(
      "INSERT INTO issue_comments (id, issue_id, project_id, author, body, created_at) VALUES ($1, $2, $3, NULL, $4, "
      "$5)",
      {Param::of(id), Param::of(link.target_id), Param::of(link.project_id), Param::of(text),
       Param::of(clock::now_iso())});
  call.changes.push_back({"issue_comments", api::RowChange::Kind::insert, {id}});
  log_activity(call.connection, "issue_activity", "issue_id", link.target_id, link.project_id, call.caller,
               {.kind = "external", .to = link.email.empty() ? std::nullopt : std::optional{link.email}}, call.changes);
  answered(call, link, RecordKind::issue);
  return view(call, link);
}

// The uploaded object at p_path, when the "external-upload" function issued that path to this
// link and nothing was attached from it yet; marks it attached. Answers its content type.
std::string claim_upload(Call& call, const ExternalToken& link) {
  const std::string path = call.text("p_path");
  // The UPDATE both checks that the path was issued to this very link and marks it attached, so
  // one path attaches only once.
  const auto issued = call.connection.exec(
      "UPDATE external_uploads SET attached_at = $3 WHERE token_id = $1 AND path = $2 AND attached_at IS NULL "
      "RETURNING content_type",
      {Param::of(link.id), Param::of(path), Param::of(clock::now_iso())});
  if (issued.empty()) Call::refuse("이 링크로 올린 파일이 아닙니다.", "path_not_issued");
  const auto stored = call.connection.exec(
      "SELECT content_type, size FROM storage_objects WHERE bucket_id = 'drawings' AND name = $1", {Param::of(path)});
  // The issued row alone is not enough. The object must exist in the drawings bucket, with the
  // content type recorded at issue time and a size within kExternalUploadMaxBytes.
  if (stored.empty()) Call::refuse("파일이 아직 업로드되지 않았습니다.");
  if (stored.rows[0][0].value_or("") != issued.rows[0][0].value_or("") ||
      static_cast<std::uint64_t>(db::to_integer(stored.rows[0][1], 0)) > kExternalUploadMaxBytes) {
    Call::refuse("파일이 확인을 통과하지 못했습니다.");
  }
  return path;
}

std::optional<std::string> caption(Call& call) {
  auto text = trimmed_or_null(call.optional_text("p_caption"));
  // Captions longer than 500 bytes are cut to 500.
  if (text && text->size() > 500) text->resize(500);
  return text;
}

json::value attach_submittal(Call& call) {
  // Attaching needs an answering link but does not use the link up. Files can therefore be added
  // only until the single answer is given.
  const ExternalToken link = answering_link(call, "submittal");
  const std::string path = claim_upload(call, link);
  const std::string id = crypto::random_uuid();
  call.connection.exec(
      "INSERT INTO submittal_attachments (id, item_id, project_id, storage_path, caption, version, kind, ext_email, "
      "created_at) VALUES ($1, $2, $3, $4, $5, 1, 'other', $6, $7)",
      {Param::of(id), Param::of(link.target_id), Param::of(link.project_id), Param::of(path),
       Param::optional(caption(call)), link.email.empty() ? Param::of("") : Param::of(link.email),
       Param::of(clock::now_iso())});
  call.changes.push_back({"submittal_attachments", api::RowChange::Kind::insert, {id}});
  return json::object{{"id", id}, {"storage_path", path}};
}

json::value attach_issue_photo(Call& call) {
  // As with submittals, photos go in only while the link is still unanswered.
  const ExternalToken link = answering_link(call, "issue");
  const std::string path = claim_upload(call, link);
  const std::string id = crypto::random_uuid();
  call.connection.exec(
      "INSERT INTO issue_photos (id, issue_id, project_id, storage_path, caption, created_at) VALUES ($1, $2, $3, $4, "
      "$5, $6)",
      {Param::of(id), Param::of(link.target_id), Param::of(link.project_id), Param::of(path),
       Param::optional(caption(call)), Param::of(clock::now_iso())});
  call.changes.push_back({"issue_photos", api::RowChange::Kind::insert, {id}});
  return json::object{{"id", id}, {"storage_path", path}};
}

}  // namespace

// p_email, p_ttl_hours, p_disposition and p_caption are optional. The holder procedures require no
// signed-in caller, only p_token.
void register_external_link_procedures(rpc::Registry& registry) {
  registry.add({"create_external_token",
                {{"p_target_kind", ArgType::text},
                 {"p_target_id", ArgType::uuid},
                 {"p_scope", ArgType::text},
                 {"p_email", ArgType::text, true},
                 {"p_ttl_hours", ArgType::integer, true}},
                create});
  registry.add({"revoke_external_token", {{"p_id", ArgType::uuid}}, revoke});
  registry.add({"redeem_external_token", {{"p_token", ArgType::text}}, redeem});
  registry.add({"external_respond_rfi", {{"p_token", ArgType::text}, {"p_answer", ArgType::text}}, respond_rfi});
  registry.add({"external_respond_submittal",
                {{"p_token", ArgType::text}, {"p_comment", ArgType::text}, {"p_disposition", ArgType::text, true}},
                respond_submittal});
  registry.add({"external_respond_issue", {{"p_token", ArgType::text}, {"p_comment", ArgType::text}}, respond_issue});
  registry.add({"external_attach_submittal",
                {{"p_token", ArgType::text}, {"p_path", ArgType::text}, {"p_caption", ArgType::text, true}},
                attach_submittal});
  registry.add({"external_attach_issue_photo",
                {{"p_token", ArgType::text}, {"p_path", ArgType::text}, {"p_caption", ArgType::text, true}},
                attach_issue_photo});
}

}  // namespace veridraft::domain
