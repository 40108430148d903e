/*
 * Sends each rendered message either by SMTP through libcurl or, when no SMTP URL is set, as an
 * .eml file in a local outbox folder. render_message builds the headers and body once. send wraps
 * deliver and counts successes and failures in process-wide atomics that totals() reads. Outbox
 * files are written under a temporary name and then renamed. Their names are the UTC time to the
 * microsecond plus a random suffix, so readers listing .eml files see only complete mails in time
 * order.
 */
#include "mail/mailer.hpp"

#include <curl/curl.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <stdexcept>

#include "crypto/tokens.hpp"

namespace veridraft::mail {
namespace {

// Standard base64 with '=' padding. Example: "Hi" is the bytes 72 and 105, so n = 0x486900, which
// gives indices 18, 6 and 36 and the text "SGk=".
std::string base64(std::string_view text) {
  static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < text.size(); i += 3) {
    const unsigned n = (static_cast<unsigned char>(text[i]) << 16) | (static_cast<unsigned char>(text[i + 1]) << 8) |
                       static_cast<unsigned char>(text[i + 2]);
    out += table[(n >> 18) & 63];
    out += table[(n >> 12) & 63];
    out += table[(n >> 6) & 63];
    out += table[n & 63];
  }
  // One or two leftover bytes become two or three digits, padded with '=' to four characters.
  if (i < text.size()) {
    unsigned n = static_cast<unsigned char>(text[i]) << 16;
    if (i + 1 < text.size()) n |= static_cast<unsigned char>(text[i + 1]) << 8;
    out += table[(n >> 18) & 63];
    out += table[(n >> 12) & 63];
    out += i + 1 < text.size() ? table[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Replacing CR and LF with spaces keeps a value on its one header line, so it cannot add further
// headers.
std::string header_safe(std::string text) {
  for (auto& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

struct Upload {
  std::string data;
  std::size_t offset = 0;
};

// libcurl read callback: copies up to size*count bytes of the message from the current offset.
// Returning 0 once every byte is sent ends the upload.
size_t read_upload(char* buffer, size_t size, size_t count, void* user) {
  auto* upload = static_cast<Upload*>(user);
  const std::size_t n = std::min(size * count, upload->data.size() - upload->offset);
  std::memcpy(buffer, upload->data.data() + upload->offset, n);
  upload->offset += n;
  return n;
}

// "Name <box>" yields "<box>", taken from the first '<' to the first '>'. A bare address is
// wrapped in angle brackets for the SMTP envelope.
std::string address_of(const std::string& from) {
  const auto open = from.find('<');
  const auto close = from.find('>');
  return open != std::string::npos && close != std::string::npos ? from.substr(open, close - open + 1)
                                                                 : "<" + from + ">";
}

// Outbox files sort by the time they were written (to the microsecond: several mails often leave
// within one second).
std::string clock_name() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The microseconds within the current second, 0 to 999999. They are printed as six digits after
  // the 15-character second stamp, so names compare correctly as plain strings.
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1'000'000;
  char name[48];
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  const auto length = std::strftime(name, sizeof name, "%Y%m%dT%H%M%S", &parts);
  std::snprintf(name + length, sizeof name - length, ".%06lldZ", static_cast<long long>(micros));
  return name;
}

}  // namespace

std::string render_message(const Mail& mail, const std::string& from) {
  char date[64];
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &parts);
  std::string message;
  message += "From: " + header_safe(from) + "\r\n";
  message += "To: " + header_safe(mail.to) + "\r\n";
  // The subject is always one base64 encoded word. This keeps any characters out of the header
  // syntax and is the form decode_header on the mailbox page reads back.
  message += "Subject: =?UTF-8?B?" + base64(mail.subject) + "?=\r\n";
  message += std::string{"Date: "} + date + "\r\n";
  message += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
  message += mail.text;
  // Ends the message with a line break when the text lacks one.
  if (!mail.text.ends_with("\n")) message += "\r\n";
  return message;
}

namespace {
// Shared by every Mailer in the process; atomic so concurrent sends can update them.
std::atomic<std::uint64_t> sent_total{0};
std::atomic<std::uint64_t> failed_total{0};
}  // namespace

Mailer::Totals Mailer::totals() { return {sent_total.load(), failed_total.load()}; }

std::size_t Mailer::outbox_size() const {
  std::error_code error;
  std::size_t count = 0;
  // Counts only finished .eml files, not .tmp files still being written. A missing or unreadable
  // folder stops the loop and returns the count so far.
  for (std::filesystem::directory_iterator it{settings_.outbox, error}, end; !error && it != end; it.increment(error)) {
    if (it->path().extension() == ".eml") ++count;
  }
  return count;
}

// Counts the outcome and rethrows, so callers still see the error.
void Mailer::send(const Mail& mail) const {
  try {
    deliver(mail);
    ++sent_total;
  } catch (...) {
    ++failed_total;
    throw;
  }
}

void Mailer::deliver(const Mail& mail) const {
  const std::string message = render_message(mail, settings_.from);
  if (settings_.smtp_url.empty()) {
    std::filesystem::create_directories(settings_.outbox);
    const auto name = clock_name() + "-" + crypto::random_alphanumeric(8) + ".eml";
    // Writing under a .tmp name and then renaming means the outbox never holds a partial file
    // under a final .eml name.
    const auto temporary = settings_.outbox / (name + ".tmp");
    {
      std::ofstream out{temporary, std::ios::binary};
      out << message;
      // A write error throws here, before the rename, so no .eml name appears for that mail.
      if (!out) throw std::runtime_error("cannot write to the mail outbox");
    }
    std::filesystem::rename(temporary, settings_.outbox / name);
    spdlog::info("[mail] queued in outbox to={} subject_bytes={}", mail.to, mail.subject.size());
    return;
  }
  CURL* curl = curl_easy_init();
  if (!curl) throw std::runtime_error("cannot start the mail client");
  Upload upload{message};
  curl_slist* recipients = curl_slist_append(nullptr, ("<" + mail.to + ">").c_str());
  curl_easy_setopt(curl, CURLOPT_URL, settings_.smtp_url.c_str());
  if (!settings_.smtp_user.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, settings_.smtp_user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, settings_.smtp_password.c_str());
  }
  const bool credentials = !settings_.smtp_user.empty();
  // With credentials, TLS is required unless plaintext is allowed. Without credentials, or when
  // plaintext is allowed, TLS is used only if the server offers it.
  curl_easy_setopt(curl, CURLOPT_USE_SSL,
                   static_cast<long>(credentials && !settings_.allow_plaintext ? CURLUSESSL_ALL : CURLUSESSL_TRY));
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, address_of(settings_.from).c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, read_upload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  // The 30-second limit bounds the whole SMTP exchange, not just the connection.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  const CURLcode result = curl_easy_perform(curl);
  // The recipient list and the handle are freed before the result is checked, so a failed send
  // throws without leaking them.
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  if (result != CURLE_OK) throw std::runtime_error(std::string{"mail not sent: "} + curl_easy_strerror(result));
  spdlog::info("[mail] sent by SMTP to={}", mail.to);
}

}  // namespace veridraft::mail
