/*
 * Renders the mail outbox as one HTML page for local development. The route lists the outbox's
 * .eml files and keeps the newest kShownMails by name. read_outbox_mail parses each file into its
 * To, Subject, Date and body. page() builds the markup, escaping every value and turning http(s)
 * addresses in bodies into links. loopback_host lets the caller decide whether the page may be
 * offered at all.
 */
#include "mail/local_mailbox.hpp"

#include <boost/asio/ip/address.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace veridraft::mail {
namespace fs = std::filesystem;

namespace {

// Cap on the mails shown; older files beyond it are never opened.
constexpr std::size_t kShownMails = 50;

// Accumulates 6 bits per base64 digit and emits a byte whenever 8 are ready; '=' padding and any
// other character are skipped. Example: "QQ==" gives digits 16 and 16, which make 12 bits, and
// emits (1040 >> 4) & 0xFF = 65, the letter A, leaving 4 bits unused. Only the low bits of value
// are read, so older bits shifting out do not matter.
std::string decode_base64(std::string_view text) {
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (const char c : text) {
    int digit = -1;
    if (c >= 'A' && c <= 'Z') digit = c - 'A';
    if (c >= 'a' && c <= 'z') digit = c - 'a' + 26;
    if (c >= '0' && c <= '9') digit = c - '0' + 52;
    if (c == '+') digit = 62;
    if (c == '/') digit = 63;
    if (digit < 0) continue;
    value = (value << 6) | static_cast<unsigned>(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

// "=?UTF-8?B?…?=" (how our mailer writes subjects); anything else as it stands.
std::string decode_header(std::string_view value) {
  constexpr std::string_view start = "=?UTF-8?B?";
  // Only this exact prefix and suffix are recognized. Other encodings, or several encoded words in
  // one header, are shown undecoded.
  if (value.starts_with(start) && value.ends_with("?=")) {
    return decode_base64(value.substr(start.size(), value.size() - start.size() - 2));
  }
  return std::string{value};
}

std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The body with its http(s) addresses as links; everything escaped.
std::string linked(std::string_view body) {
  std::string out;
  std::size_t at = 0;
  while (at < body.size()) {
    // npos is the largest size_t, so min picks whichever scheme appears first, and gives npos only
    // when neither appears.
    auto next = std::min(body.find("http://", at), body.find("https://", at));
    if (next == std::string_view::npos) {
      out += escape_html(body.substr(at));
      break;
    }
    out += escape_html(body.substr(at, next - at));
    // An address ends at whitespace, an angle bracket or a quote. It is escaped before going into
    // both the href and the link text, so it cannot close the attribute.
    auto end = body.find_first_of(" \t\r\n<>\"'", next);
    if (end == std::string_view::npos) end = body.size();
    const std::string url = escape_html(body.substr(next, end - next));
    out += "<a href=\"" + url + "\">" + url + "</a>";
    at = end;
  }
  return out;
}

std::string page(const std::vector<MailView>& mails) {
  std::string html =
      "<!doctype html><html lang=\"ko\"><head><meta charset=\"utf-8\"><title>Veridraft 로컬 메일함 / Local "
      "mailbox</title><style>body{font-family:sans-serif;max-width:56rem;margin:2rem auto;padding:0 1rem;color:#1c2024}"
      "article{border:1px solid #d0d4d9;border-radius:8px;padding:1rem;margin:1rem 0}h2{font-size:1.1rem;margin:0 0 "
      ".5rem}dl{display:grid;grid-template-columns:auto 1fr;gap:.25rem 1rem;margin:0 0 .75rem;color:#555}"
      "pre{white-space:pre-wrap;word-break:break-all;font-family:inherit}</style></head><body>"
      "<h1>로컬 메일함 / Local mailbox</h1><p>SMTP 서버가 설정되지 않아 이 서버가 보낸 메일이 여기에 보관됩니다. "
      "/ No SMTP server is configured: the mail this server sent is kept here.</p>";
  if (mails.empty()) html += "<p>메일이 없습니다. / No mail yet.</p>";
  for (const auto& mail : mails) {
    html += "<article><h2>" + escape_html(mail.subject) + "</h2><dl><dt>To</dt><dd>" + escape_html(mail.to) +
            "</dd><dt>Date</dt><dd>" + escape_html(mail.date) + "</dd></dl><pre>" + linked(mail.body) +
            "</pre></article>";
  }
  return html + "</body></html>";
}

}  // namespace

bool loopback_host(std::string_view host) {
  if (host == "localhost") return true;
  boost::system::error_code error;
  const auto address = boost::asio::ip::make_address(std::string{host}, error);
  return !error && address.is_loopback();
}

MailView read_outbox_mail(std::string_view raw) {
  MailView mail;
  std::size_t at = 0;
  // Headers run up to the first empty line, and lines may end in LF or CRLF.
  while (at < raw.size()) {
    auto end = raw.find('\n', at);
    if (end == std::string_view::npos) end = raw.size();
    std::string_view line = raw.substr(at, end - at);
    if (line.ends_with('\r')) line.remove_suffix(1);
    at = end + 1;
    if (line.empty()) break;
    const auto colon = line.find(": ");
    // Lines without ": ", such as folded continuation lines, are skipped. A header that appears
    // twice keeps its last value.
    if (colon == std::string_view::npos) continue;
    const auto name = line.substr(0, colon), value = line.substr(colon + 2);
    if (name == "To") mail.to = value;
    if (name == "Subject") mail.subject = decode_header(value);
    if (name == "Date") mail.date = value;
  }
  // at now points past the blank line. When the text has no blank line, at ends beyond raw.size()
  // and the body stays empty.
  if (at < raw.size()) mail.body = raw.substr(at);
  mail.body.erase(std::remove(mail.body.begin(), mail.body.end(), '\r'), mail.body.end());
  return mail;
}

http::Router::Handler local_mailbox_route(fs::path outbox) {
  return [outbox = std::move(outbox)](http::Request&& request) -> http::Response {
    std::vector<fs::path> files;
    std::error_code error;
    // With the error_code overload, a missing outbox ends the loop at once and the page shows no
    // mail instead of throwing.
    for (const auto& entry : fs::directory_iterator(outbox, error)) {
      if (entry.path().extension() == ".eml") files.push_back(entry.path());
    }
    // Outbox names begin with the time they were written.
    std::sort(files.begin(), files.end(), std::greater<>());
    if (files.size() > kShownMails) files.resize(kShownMails);
    std::vector<MailView> mails;
    for (const auto& file : files) {
      std::ifstream in{file, std::ios::binary};
      std::ostringstream text;
      text << in.rdbuf();
      mails.push_back(read_outbox_mail(text.str()));
    }
    http::beast_http::response<http::beast_http::string_body> response{http::Status::ok, request.version()};
    response.set(http::Field::content_type, "text/html; charset=utf-8");
    response.set(http::Field::cache_control, "no-store");
    // The policy allows only inline styles, with no scripts, images or framing, so the links in
    // mail bodies are the page's only active content.
    response.set("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'");
    response.set("X-Content-Type-Options", "nosniff");
    response.keep_alive(request.keep_alive());
    // HEAD gets the same headers without the page being built.
    if (request.method() != http::Verb::head) response.body() = page(mails);
    response.prepare_payload();
    return response;
  };
}

}  // namespace veridraft::mail
