/*
 * Holds the fixed table of notification kinds, each with its Korean and English digest line and a
 * mailed flag, and looks a kind up by name. The table is a function-local static built on the
 * first call, so pointers returned by the lookup stay valid for the rest of the program.
 */
#include "domain/notify/notification_kinds.hpp"

namespace veridraft::domain {

const std::vector<NotificationKind>& notification_kinds() {
  // Row order is the order callers iterate in. The fourth field defaults to true, so only the
  // invitation row opts out of the digest.
  static const std::vector<NotificationKind> kinds{
      {"created", "새 검측이 등록되었습니다", "A new issue was created"},
      {"assignee", "담당자로 지정되었습니다", "You were assigned"},
      {"ball", "담당이 변경되었습니다", "The ball is in your court"},
      {"status", "상태가 변경되었습니다", "A status changed"},
      {"review", "검토가 제출되었습니다", "A review was submitted"},
      {"reopened", "다시 열렸습니다", "Reopened"},
      {"due", "기한이 임박했습니다", "Due soon"},
      {"revised", "재제출되었습니다", "Revised"},
      {"mention", "회원님이 멘션되었습니다", "You were mentioned"},
      {"dm", "새 다이렉트 메시지", "New direct message"},
      {"answered", "회신이 완료되었습니다", "Answered"},
      {"disposition", "처리 결과가 나왔습니다", "A disposition was given"},
      {"reviewer", "검토자로 지정되었습니다", "You were added as a reviewer"},
      {"external", "외부 회신이 도착했습니다", "An external reply arrived"},
      {"voided", "취소되었습니다", "Voided"},
      {"sheet_version", "새 도면 버전이 발행되었습니다", "A new drawing version was published"},
      {"change_notification", "변경 알림", "Change notice"},
      // The invitation mail itself tells the invitee; the bell only repeats it.
      {"invitation", "프로젝트에 초대되었습니다", "You were invited to a project", false},
  };
  return kinds;
}

// Linear scan over the static table. Names must match exactly, so a case or spelling difference
// yields null and never a near match.
const NotificationKind* find_notification_kind(std::string_view name) {
  for (const auto& kind : notification_kinds()) {
    if (kind.name == name) return &kind;
  }
  return nullptr;
}

}  // namespace veridraft::domain
