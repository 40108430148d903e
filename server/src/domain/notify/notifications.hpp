#pragma once

#include <optional>
#include <string>
#include <vector>

#include "api/change_listener.hpp"
#include "db/connection.hpp"

namespace veridraft::domain {

// What a notification leads to; empty fields are left null. The client opens the first
// non-empty one of plan_sheet_id, sheet_id, issue_id, rfi_id, submittal_id, channel_id.
struct NotificationTarget {
  std::string project_id;
  std::string plan_sheet_id;
  std::string sheet_id;
  std::string issue_id;
  std::string rfi_id;
  std::string submittal_id;
  std::string channel_id;
  std::string message_id;
};

// One event that concerns some users.
struct NotificationEvent {
  std::string kind;   // a registered kind (notification_kinds.hpp)
  std::string actor;  // who caused it: never notified of their own act; may be empty
  NotificationTarget target;
  std::vector<std::string> recipients;
  // Only for members: with a project target, recipients who are not active members are dropped
  // (an invitation reaches someone who is not a member yet, and sets this to false).
  bool members_only = true;
  std::string plan_recipient_id{};
  std::string plan_subject{};
  std::string plan_body{};
};

// Inserts one row per distinct recipient in the caller's transaction and returns the insert for
// realtime subscribers (nothing when nobody is left). Throws std::invalid_argument for an
// unregistered kind and db::DbError from the database.
std::optional<api::RowChange> create_notifications(db::Connection& connection, const NotificationEvent& event);

}  // namespace veridraft::domain
