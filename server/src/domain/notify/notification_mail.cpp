/*
 * Collects notifications that have not been mailed yet into one e-mail per user, and provides a
 * timer-driven sweeper that repeats this. One transaction claims up to a round's worth of rows by
 * stamping mailed_at. It then reads each row's user, kind, read state, project name and account
 * data, and groups digest lines per user id. Mail goes out only after the transaction returns. A
 * row skipped for any reason stays claimed and is never looked at again. The sweeper waits one
 * period, runs a round, and re-arms itself until stop cancels the timer.
 */
#include "domain/notify/notification_mail.hpp"

#include <spdlog/spdlog.h>
#include <boost/json.hpp>

#include <map>

#include "clock/iso_time.hpp"
#include "domain/notify/notification_kinds.hpp"

namespace veridraft::domain {
namespace json = boost::json;
using db::Param;

namespace {

// Rows are claimed oldest first, so a backlog of 5000 rows is worked off in three rounds (2000,
// 2000, 1000), one period apart.
constexpr std::size_t kRowsPerRound = 2000;

// Mail is the default. Missing metadata, unparsable JSON, a non-object or an absent key all answer
// true. A bool is taken as is. Among other values only the exact string "false" opts out, so "no"
// or the number 0 still mail.
bool wants_mail(const std::optional<std::string>& metadata) {
  boost::system::error_code error;
  const auto parsed = json::parse(metadata.value_or("{}"), error);
  if (error || !parsed.is_object()) return true;
  const auto* value = parsed.as_object().if_contains("email_notifications");
  if (!value) return true;
  if (value->is_bool()) return value->as_bool();
  return !(value->is_string() && value->as_string() == "false");
}

struct Digest {
  std::string email;
  std::vector<std::string> lines;
};

}  // namespace

std::size_t mail_unread_notifications(db::Database& database, const mail::Mailer& mailer,
                                      const std::string& public_url) {
  // std::map keeps users in id order, so mails are sent in that order. Each user's lines keep the
  // created_at order of the SELECT.
  std::map<std::string, Digest> digests;  // user id → mail
  database.transaction([&](db::Connection& connection) {
    // Picking and stamping the rows happen in one statement inside the transaction. RETURNING
    // gives back exactly the ids that got stamped.
    const auto claimed = connection.exec(
        "UPDATE notifications SET mailed_at = $1 WHERE id IN (SELECT id FROM notifications WHERE mailed_at IS NULL "
        "ORDER BY created_at LIMIT " +
            std::to_string(kRowsPerRound) + ") RETURNING id",
        {Param::of(clock::now_iso())});
    if (claimed.empty()) return;
    // Builds one placeholder per claimed id; three ids give "$1, $2, $3" and three params.
    std::string list;
    db::Params params;
    for (const auto& row : claimed.rows) {
      params.push_back(Param::optional(row[0]));
      list += (list.empty() ? "$" : ", $") + std::to_string(params.size());
    }
    const auto rows = connection.exec(
        "SELECT n.user_id, n.kind, n.read_at, p.name, u.email, u.user_metadata, u.email_confirmed_at "
        "FROM notifications n JOIN auth_users u ON u.id = n.user_id LEFT JOIN projects p ON p.id = n.project_id "
        "WHERE n.id IN (" +
            list + ") ORDER BY n.created_at",
        params);
    for (const auto& row : rows.rows) {
      const auto* kind = find_notification_kind(row[1].value_or(""));
      // Read in the app, mailed by the event itself, an unproven address or a user who said no.
      if (row[2] || !kind || !kind->mailed || !row[6] || !wants_mail(row[5])) continue;
      // Every row of a user writes the same address from the joined auth_users row, so the last
      // write wins harmlessly.
      auto& digest = digests[row[0].value_or("")];
      digest.email = row[4].value_or("");
      // LEFT JOIN gives a null name for a notification without a project, and then no suffix is
      // added.
      const std::string project = row[3] ? " — " + *row[3] : std::string{};
      digest.lines.push_back("• " + kind->mail_ko + " / " + kind->mail_en + project);
    }
  });
  // Sending happens after the claim has committed, so a failed send cannot undo mailed_at. The row
  // counts as mailed either way.
  std::size_t sent = 0;
  for (const auto& [user, digest] : digests) {
    std::string text = "Veridraft에 읽지 않은 알림이 있습니다. / You have unread notifications in Veridraft.\n\n";
    for (const auto& line : digest.lines) text += line + "\n";
    text += "\n" + public_url +
            "\n\n알림 메일은 프로필에서 끌 수 있습니다. / You can turn these e-mails off in your profile.\n";
    try {
      // The subject repeats the line count in both languages; three lines give "Veridraft 알림 3건 /
      // 3 notification(s)".
      mailer.send({digest.email,
                   "Veridraft 알림 " + std::to_string(digest.lines.size()) + "건 / " +
                       std::to_string(digest.lines.size()) + " notification(s)",
                   text});
      ++sent;
    } catch (const std::exception& error) {
      spdlog::warn("[notify] notification mail to user {} failed: {}", user, error.what());
    }
  }
  return sent;
}

NotificationMailSweeper::NotificationMailSweeper(db::Database& database, const mail::Mailer& mailer,
                                                 std::string public_url, boost::asio::any_io_executor executor,
                                                 std::chrono::seconds period)
    : database_(database),
      mailer_(mailer),
      public_url_(std::move(public_url)),
      timer_(std::move(executor)),
      period_(period) {}

void NotificationMailSweeper::start() {
  // The first round runs one period after start, not immediately.
  timer_.expires_after(period_);
  schedule();
}

void NotificationMailSweeper::stop() { timer_.cancel(); }

void NotificationMailSweeper::schedule() {
  // The handler captures this, so the sweeper must outlive any pending wait. Cancelling through
  // stop delivers an error to the handler, which then returns without re-arming.
  timer_.async_wait([this](const boost::system::error_code& error) {
    if (error) return;
    // A failed round is logged and the timer is still re-armed, so one database error does not end
    // the loop.
    try {
      if (const auto sent = mail_unread_notifications(database_, mailer_, public_url_)) {
        spdlog::info("[notify] sent {} notification mails", sent);
      }
    } catch (const std::exception& failure) {
      spdlog::warn("[notify] notification mail round failed: {}", failure.what());
    }
    // The timer is re-armed after the round finishes, so rounds are spaced by the period plus the
    // time a round takes.
    timer_.expires_after(period_);
    schedule();
  });
}

}  // namespace veridraft::domain
