/*
 * Fans one NotificationEvent out into notification rows, one per distinct recipient. The kind is
 * checked against the registered table first. Recipients are deduplicated through a set, with the
 * actor and empty ids removed. For project targets flagged members_only, the set is then filtered
 * to active members. Each survivor gets an insert with a fresh id and one shared timestamp, and
 * the inserted ids are returned as a single insert change.
 */
#include "domain/notify/notifications.hpp"

#include <set>
#include <stdexcept>

#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"
#include "domain/notify/notification_kinds.hpp"

namespace veridraft::domain {
using db::Param;

namespace {

// Empty strings become SQL null, so unset target fields and a missing actor are stored as null.
Param optional_text(const std::string& text) { return text.empty() ? Param::null() : Param::of(text); }

std::set<std::string> active_members(db::Connection& connection, const std::string& project) {
  std::set<std::string> members;
  const auto rows = connection.exec("SELECT user_id FROM project_members WHERE project_id = $1 AND status = 'active'",
                                    {Param::of(project)});
  for (const auto& row : rows.rows) members.insert(row[0].value_or(""));
  return members;
}

}  // namespace

std::optional<api::RowChange> create_notifications(db::Connection& connection, const NotificationEvent& event) {
  if (!find_notification_kind(event.kind)) throw std::invalid_argument("unknown notification kind: " + event.kind);
  // The set removes duplicates and sorts. Recipients {"b", "a", "b", "x"} with actor "x" leave
  // {"a", "b"}.
  std::set<std::string> recipients{event.recipients.begin(), event.recipients.end()};
  recipients.erase(event.actor);
  recipients.erase("");
  // The membership query is skipped when there is no project or nobody is left to filter.
  if (event.members_only && !event.target.project_id.empty() && !recipients.empty()) {
    const auto members = active_members(connection, event.target.project_id);
    std::erase_if(recipients, [&](const std::string& id) { return !members.contains(id); });
  }
  // nullopt lets the caller skip publishing an empty change.
  if (recipients.empty()) return std::nullopt;
  const std::string now = clock::now_iso();
  const auto& t = event.target;
  api::RowChange change{"notifications", api::RowChange::Kind::insert, {}};
  for (const auto& user : recipients) {
    const std::string id = crypto::random_uuid();
    connection.exec(
        "INSERT INTO notifications (id, user_id, actor_id, kind, created_at, project_id, plan_sheet_id, sheet_id, "
        "issue_id, rfi_id, submittal_id, channel_id, message_id, plan_recipient_id, plan_subject, plan_body) "
        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16)",
        {Param::of(id), Param::of(user), optional_text(event.actor), Param::of(event.kind), Param::of(now),
         optional_text(t.project_id), optional_text(t.plan_sheet_id), optional_text(t.sheet_id),
         optional_text(t.issue_id), optional_text(t.rfi_id), optional_text(t.submittal_id), optional_text(t.channel_id),
         optional_text(t.message_id), optional_text(event.plan_recipient_id), optional_text(event.plan_subject),
         optional_text(event.plan_body)});
    change.ids.push_back(id);
  }
  return change;
}

}  // namespace veridraft::domain
