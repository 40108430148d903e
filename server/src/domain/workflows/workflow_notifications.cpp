/*
 * Collects the users tied to an issue, RFI or submittal and turns a workflow event into
 * notifications. Any resulting change is appended to the current call's change list so it lands in
 * the same transaction.
 */
#include "domain/workflows/workflow_notifications.hpp"

#include "domain/notify/notifications.hpp"

namespace veridraft::domain {
using db::Param;

std::vector<std::string> record_audience(rpc::Call& call, RecordKind kind, const std::string& id) {
  // One UNION ALL query per kind. The record row yields its creator and its assignee or
  // ball-in-court holder, each watcher row yields a user beside NULL, and for submittals each
  // reviewer not withdrawn. NULL and empty cells are skipped below; a user named twice stays
  // twice.
  const char* sql = kind == RecordKind::issue ? "SELECT created_by, assignee FROM issues WHERE id = $1 UNION ALL "
                                                "SELECT user_id, NULL FROM issue_watchers WHERE issue_id = $1"
                    : kind == RecordKind::rfi
                        ? "SELECT created_by, ball_in_court FROM rfis WHERE id = $1 UNION ALL "
                          "SELECT user_id, NULL FROM rfi_watchers WHERE rfi_id = $1"
                        : "SELECT created_by, ball_in_court FROM submittal_items WHERE id = $1 UNION ALL "
                          "SELECT user_id, NULL FROM submittal_watchers WHERE item_id = $1 UNION ALL "
                          "SELECT reviewer, NULL FROM submittal_reviews WHERE item_id = $1 AND withdrawn_at IS NULL";
  const auto found = call.connection.exec(sql, {Param::of(id)});
  std::vector<std::string> users;
  for (const auto& row : found.rows) {
    for (const auto& cell : row) {
      if (cell && !cell->empty()) users.push_back(*cell);
    }
  }
  return users;
}

void notify_record(rpc::Call& call, const RecordRef& record, const std::string& kind,
                   std::vector<std::string> recipients) {
  NotificationEvent event;
  event.kind = kind;
  event.actor = call.caller.user_id;
  event.target.project_id = record.project_id;
  event.recipients = std::move(recipients);
  (record.kind == RecordKind::issue ? event.target.issue_id
   : record.kind == RecordKind::rfi ? event.target.rfi_id
                                    : event.target.submittal_id) = record.id;
  // The record id has been written into exactly one of issue_id, rfi_id or submittal_id by the
  // conditional assignment. A change is recorded only when create_notifications returns one.
  if (auto change = create_notifications(call.connection, event)) call.changes.push_back(std::move(*change));
}

}  // namespace veridraft::domain
