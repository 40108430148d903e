#include "domain/notify/comment_mentions.hpp"

#include <boost/json.hpp>

#include "api/api_error.hpp"
#include "domain/notify/mentions.hpp"
#include "domain/notify/notifications.hpp"

namespace veridraft::domain {
using db::Param;

void check_comment_body(const boost::json::object& row) {
  const auto* body = row.if_contains("body");
  const std::string text = body && body->is_string() ? std::string{body->as_string()} : std::string{};
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    throw api::ApiError(http::Status::bad_request, "23502", "내용을 입력하세요.");
  }
  if (text.size() > kMaxCommentChars) {
    throw api::ApiError(http::Status::bad_request, "22001", "코멘트가 너무 깁니다.");
  }
}

void notify_sheet_comment_mentions(db::Connection& connection, const api::Caller& caller,
                                   const std::vector<std::string>& ids, std::vector<api::RowChange>& changes) {
  for (const auto& id : ids) {
    const auto found =
        connection.exec("SELECT project_id, sheet_id, body FROM sheet_comments WHERE id = $1", {Param::of(id)});
    if (found.empty()) continue;
    const std::string project = found.rows[0][0].value_or("");
    const auto mentioned = mention_ids(found.rows[0][2].value_or(""));
    if (mentioned.empty()) continue;
    NotificationEvent event{.kind = "mention",
                            .actor = caller.user_id,
                            .target = {.project_id = project, .sheet_id = found.rows[0][1].value_or("")},
                            .recipients = mentioned_users(connection, project, mentioned)};
    if (auto change = create_notifications(connection, event)) changes.push_back(std::move(*change));
  }
}

}  // namespace veridraft::domain
