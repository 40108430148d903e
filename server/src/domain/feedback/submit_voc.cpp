/*
 * Registers submit_voc, which stores one feedback entry from a signed-in user, optionally linked
 * to a project, and returns its new id. Type, title and body are trimmed, then checked in
 * characters against the form's limits. A project, when given, must be viewable by the caller.
 */
#include "domain/feedback/submit_voc.hpp"

#include <boost/json.hpp>

#include "access/capabilities.hpp"
#include "access/project_role.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"

namespace veridraft::domain {
using db::Param;
using rpc::ArgType;
using rpc::Call;

namespace {

constexpr std::size_t kMaxTitle = 200;
constexpr std::size_t kMaxBody = 8000;
constexpr std::size_t kMaxType = 40;

std::string trimmed(std::string text) {
  text.erase(0, text.find_first_not_of(" \t\r\n"));
  // On all-blank text the first erase empties the string. find_last_not_of then returns npos, and
  // npos + 1 wraps to 0, so the second erase removes nothing.
  text.erase(text.find_last_not_of(" \t\r\n") + 1);
  return text;
}

// Counts characters, not bytes: the limits are the form's.
std::size_t utf8_length(std::string_view text) {
  std::size_t count = 0;
  for (const unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

boost::json::value submit(Call& call) {
  call.require_signed_in();
  const std::string type = trimmed(call.text("p_type"));
  const std::string title = trimmed(call.text("p_title"));
  const std::string body = trimmed(call.text("p_body"));
  if (type.empty() || utf8_length(type) > kMaxType) Call::refuse("의견 종류가 올바르지 않습니다.");
  if (title.empty()) Call::refuse("제목을 입력해 주세요.");
  if (utf8_length(title) > kMaxTitle) Call::refuse("제목은 200자 이내로 입력해 주세요.");
  // The body may be empty; only its length is checked.
  if (utf8_length(body) > kMaxBody) Call::refuse("내용은 8,000자 이내로 입력해 주세요.");
  const auto project = call.optional_text("p_project_id");
  // A project the caller cannot view is refused the same way as one that does not exist.
  if (project &&
      !access::role_may(access::role_in_project(call.connection, call.caller, *project), access::Capability::view)) {
    Call::refuse("프로젝트를 찾을 수 없습니다.");
  }
  const std::string id = crypto::random_uuid();
  call.connection.exec(
      "INSERT INTO voc_submissions (id, user_id, type, title, body, project_id, created_at) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7)",
      {Param::of(id), Param::of(call.caller.user_id), Param::of(type), Param::of(title), Param::of(body),
       Param::optional(project), Param::of(clock::now_iso())});
  return boost::json::value(id);
}

}  // namespace

void register_feedback_procedures(rpc::Registry& registry) {
  registry.add({"submit_voc",
                {{"p_type", ArgType::text},
                 {"p_title", ArgType::text},
                 {"p_body", ArgType::text, true},
                 {"p_project_id", ArgType::uuid, true}},
                submit});
}

}  // namespace veridraft::domain
