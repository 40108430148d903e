#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace veridraft::mail {

struct MailSettings {
  std::string smtp_url;  // smtp://host:port or smtps://…; empty = write to the outbox
  std::string smtp_user;
  std::string smtp_password;
  // Without this, credentials go only over TLS (smtps:// or STARTTLS): a server that offers no TLS
  // gets no password.
  bool allow_plaintext = false;
  std::string from = "Veridraft <no-reply@veridraft.local>";
  std::filesystem::path outbox;  // data/outbox
};

struct Mail {
  std::string to;
  std::string subject;
  std::string text;
};

// Sends mail through SMTP when configured, else writes an .eml file into the outbox. Throws
// std::runtime_error when sending fails. Thread-safe.
class Mailer {
 public:
  explicit Mailer(MailSettings settings) : settings_(std::move(settings)) {}
  // Delivers by SMTP, or into the outbox folder when no SMTP server is set. Throws
  // std::runtime_error when the mail is not sent.
  void send(const Mail& mail) const;

  // Mails sent (or queued in the outbox) and refused since start, over all mailers; thread-safe.
  struct Totals {
    std::uint64_t sent = 0, failed = 0;
  };
  static Totals totals();
  // Mails waiting in the outbox folder (no SMTP server is set).
  std::size_t outbox_size() const;

 private:
  void deliver(const Mail& mail) const;

  MailSettings settings_;
};

// The message in RFC 5322 form (UTF-8 text body, encoded subject).
std::string render_message(const Mail& mail, const std::string& from);

}  // namespace veridraft::mail
