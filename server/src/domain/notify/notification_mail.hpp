#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <string>

#include "db/database.hpp"
#include "mail/mailer.hpp"

namespace veridraft::domain {

// Sends each user one e-mail listing their notifications that are still unread and not mailed
// yet, unless their metadata says email_notifications is false or the kind mails by itself.
// Every considered row is claimed (mailed_at) before sending, so several server instances never
// send one twice; a failed send is logged and not retried. Returns the mails sent. Throws
// db::DbError.
std::size_t mail_unread_notifications(db::Database& database, const mail::Mailer& mailer,
                                      const std::string& public_url);

// Runs mail_unread_notifications every `period` on the executor; failures are logged ("notify").
class NotificationMailSweeper {
 public:
  NotificationMailSweeper(db::Database& database, const mail::Mailer& mailer, std::string public_url,
                          boost::asio::any_io_executor executor, std::chrono::seconds period);
  void start();
  void stop();

 private:
  void schedule();
  db::Database& database_;
  const mail::Mailer& mailer_;
  std::string public_url_;
  boost::asio::steady_timer timer_;
  std::chrono::seconds period_;
};

}  // namespace veridraft::domain
