/*
 * Validates comment bodies and turns the mentions in newly stored comments into "mention"
 * notifications. Both notify functions read each comment's project, target id and body, then pass
 * them to notify_mentions. That helper expands the mentioned ids to users and creates one
 * notification event per comment. A lambda sets whichever target field (sheet, issue, RFI or
 * submittal) the notification should lead to.
 */
#include "domain/notify/comment_mentions.hpp"

#include <boost/json.hpp>

#include <functional>

#include "api/api_error.hpp"
#include "domain/notify/mentions.hpp"
#include "domain/notify/notifications.hpp"

namespace veridraft::domain {
using db::Param;

void check_comment_body(const boost::json::object& row) {
  const auto* body = row.if_contains("body");
  const std::string text = body && body->is_string() ? std::string{body->as_string()} : std::string{};
  // A body of only spaces, tabs, CR or LF, or a missing or non-string body, counts as empty.
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    throw api::ApiError(http::Status::bad_request, "23502", "내용을 입력하세요.");
  }
  // std::string::size counts bytes, so a character that takes several bytes in UTF-8 uses up more
  // than one of the 5000.
  if (text.size() > kMaxCommentChars) {
    throw api::ApiError(http::Status::bad_request, "22001", "코멘트가 너무 깁니다.");
  }
}

namespace {

// The mentions of one stored comment (its project, target and body in that order).
void notify_mentions(db::Connection& connection, const api::Caller& caller, const db::Result& found,
                     const std::function<void(NotificationTarget&, std::string)>& aim,
                     std::vector<api::RowChange>& changes) {
  // An id with no stored comment is skipped.
  if (found.empty()) return;
  const std::string project = found.rows[0][0].value_or("");
  const auto mentioned = mention_ids(found.rows[0][2].value_or(""));
  // A body without valid mention tokens creates no notification and runs no membership queries.
  if (mentioned.empty()) return;
  NotificationEvent event;
  event.kind = "mention";
  event.actor = caller.user_id;
  event.target.project_id = project;
  // mentioned_users throws for an id outside the project, which aborts the whole call.
  event.recipients = mentioned_users(connection, project, mentioned);
  aim(event.target, found.rows[0][1].value_or(""));
  // create_notifications may return no change, for example when it creates nothing; then nothing
  // is appended.
  if (auto change = create_notifications(connection, event)) changes.push_back(std::move(*change));
}

}  // namespace

void notify_sheet_comment_mentions(db::Connection& connection, const api::Caller& caller,
                                   const std::vector<std::string>& ids, std::vector<api::RowChange>& changes) {
  for (const auto& id : ids) {
    notify_mentions(
        connection, caller,
        connection.exec("SELECT project_id, sheet_id, body FROM sheet_comments WHERE id = $1", {Param::of(id)}),
        [](NotificationTarget& target, std::string sheet) { target.sheet_id = std::move(sheet); }, changes);
  }
}

void notify_record_comment_mentions(db::Connection& connection, const api::Caller& caller, CommentedRecord record,
                                    const std::vector<std::string>& ids, std::vector<api::RowChange>& changes) {
  // Every query returns project, target id and body in that column order, which notify_mentions
  // relies on; any value other than issue or rfi reads submittal_comments.
  const std::string sql =
      record == CommentedRecord::issue ? "SELECT project_id, issue_id, body FROM issue_comments WHERE id = $1"
      : record == CommentedRecord::rfi ? "SELECT project_id, rfi_id, body FROM rfi_comments WHERE id = $1"
                                       : "SELECT project_id, item_id, body FROM submittal_comments WHERE id = $1";
  for (const auto& id : ids) {
    notify_mentions(
        connection, caller, connection.exec(sql, {Param::of(id)}),
        [record](NotificationTarget& target, std::string to) {
          (record == CommentedRecord::issue ? target.issue_id
           : record == CommentedRecord::rfi ? target.rfi_id
                                            : target.submittal_id) = std::move(to);
        },
        changes);
  }
}

}  // namespace veridraft::domain
