#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "http/router.hpp"

namespace veridraft::mail {

inline constexpr std::string_view kLocalMailboxPath = "/_mail";

// True for addresses only this machine can reach: 127.0.0.0/8, ::1 and "localhost". Pure.
bool loopback_host(std::string_view host);

// The outbox as a small read-only mailbox page, newest mail first, so that sign-up confirmation
// works on a developer's machine without an SMTP server. main() registers it only when no SMTP
// server is configured and the server listens on a loopback address.
http::Router::Handler local_mailbox_route(std::filesystem::path outbox);

struct MailView {
  std::string to;
  std::string subject;
  std::string date;
  std::string body;
};
// Reads what the page shows of one .eml file the outbox holds (our own plain-text messages). Pure.
MailView read_outbox_mail(std::string_view raw);

}  // namespace veridraft::mail
