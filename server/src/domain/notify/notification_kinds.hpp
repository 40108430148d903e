#pragma once

#include <string>
#include <string_view>
#include <vector>

// The notification kinds the server creates. A new kind is one row in notification_kinds.cpp;
// everything else (storage, delivery, the e-mail digest) is the same for all kinds.
namespace veridraft::domain {

struct NotificationKind {
  std::string name;     // the row's `kind`
  std::string mail_ko;  // the line in the e-mail digest
  std::string mail_en;
  bool mailed = true;  // false when the event sends mail of its own (invitations)
};

// Every known kind; read-only after first use, safe from any thread.
const std::vector<NotificationKind>& notification_kinds();
// The kind by name, or null for an unknown one.
const NotificationKind* find_notification_kind(std::string_view name);

}  // namespace veridraft::domain
