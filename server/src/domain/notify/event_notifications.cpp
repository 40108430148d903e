/*
 * Creates notifications for invitations, markup reviews and new sheet versions. Each function
 * builds NotificationEvent values and passes them through add, which appends any resulting row
 * change for realtime delivery. All work runs on the caller's connection.
 */
#include "domain/notify/event_notifications.hpp"

#include <map>
#include <set>
#include <utility>

#include "domain/notify/notifications.hpp"

namespace veridraft::domain {
using db::Param;

namespace {

// create_notifications returns an optional change; only a present one is appended.
void add(db::Connection& connection, const NotificationEvent& event, std::vector<api::RowChange>& changes) {
  if (auto change = create_notifications(connection, event)) changes.push_back(std::move(*change));
}

}  // namespace

void notify_invitations(db::Connection& connection, const api::Caller& caller, const std::vector<std::string>& ids,
                        std::vector<api::RowChange>& changes) {
  for (const auto& id : ids) {
    // Only a proven address: an account that merely claims the invited address learns nothing.
    const auto found = connection.exec(
        "SELECT i.project_id, u.id FROM invitations i JOIN auth_users u ON lower(u.email) = lower(i.email) "
        "AND u.email_confirmed_at IS NOT NULL WHERE i.id = $1 AND i.status = 'pending'",
        {Param::of(id)});
    // Invitees without a matching confirmed account get no notification.
    if (found.empty()) continue;
    // members_only is set false here because the invitee is sent a notification for a project they
    // have only been invited to.
    add(connection,
        {.kind = "invitation",
         .actor = caller.user_id,
         .target = {.project_id = found.rows[0][0].value_or("")},
         .recipients = {found.rows[0][1].value_or("")},
         .members_only = false},
        changes);
  }
}

void notify_markup_reviews(db::Connection& connection, const api::Caller& caller,
                           const std::vector<ReviewedMarkup>& reviewed, std::vector<api::RowChange>& changes) {
  std::map<std::pair<std::string, std::string>, std::set<std::string>> authors;  // (project, sheet) → authors
  for (const auto& markup : reviewed) {
    // Markups without an author are skipped, and the set keeps each author once per (project,
    // sheet).
    if (!markup.author.empty()) authors[{markup.project_id, markup.sheet_id}].insert(markup.author);
  }
  // One event per (project, sheet) pair, so an author with reviewed markups on two sheets gets two
  // notifications.
  for (const auto& [where, who] : authors) {
    add(connection,
        {.kind = "status",
         .actor = caller.user_id,
         .target = {.project_id = where.first, .sheet_id = where.second},
         .recipients = {who.begin(), who.end()}},
        changes);
  }
}

void notify_sheet_version(db::Connection& connection, const api::Caller& caller, const std::string& project_id,
                          const std::string& sheet_id, std::vector<api::RowChange>& changes) {
  // The query does not exclude the caller, so any filtering of the actor happens in
  // create_notifications, if at all.
  const auto members = connection.exec(
      "SELECT user_id FROM project_members WHERE project_id = $1 AND status = 'active'", {Param::of(project_id)});
  std::vector<std::string> recipients;
  for (const auto& row : members.rows) recipients.push_back(row[0].value_or(""));
  add(connection,
      {.kind = "sheet_version",
       .actor = caller.user_id,
       .target = {.project_id = project_id, .sheet_id = sheet_id},
       .recipients = std::move(recipients)},
      changes);
}

}  // namespace veridraft::domain
