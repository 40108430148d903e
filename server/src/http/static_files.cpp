/*
 * Answers GET and HEAD requests for the built web client from files under one root folder. resolve
 * percent-decodes a URL path, checks each segment and joins the segments under the root.
 * operator() then falls back to index.html for paths outside /assets/, reads the whole file into
 * memory and sets type, caching and security headers. StaticFiles holds only its root and policy
 * string, so calls share no changing state.
 */
#include "http/static_files.hpp"

#include <spdlog/spdlog.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "http/mime_types.hpp"
#include "http/router.hpp"

namespace veridraft::http {
namespace {

// Reads the whole file in binary mode. It returns nothing when the file cannot be opened or a read
// error leaves the stream bad; an empty file gives an empty string.
std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in{path, std::ios::binary};
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(bytes).str();
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_hashed_asset(std::string_view path) { return path.starts_with("/assets/"); }

}  // namespace

// Example: "/a%20b" decodes to "/a b". An encoded slash becomes a real '/' here, so resolve splits
// on it like any other separator, and "%2e%2e" becomes ".", "." that resolve then refuses as "..".
std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // A '%' needs two characters after it, so "%4" or a trailing "%" fails.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_value(text[i + 1]);
    const int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    const char decoded = static_cast<char>(high * 16 + low);
    if (decoded == '\0') return std::nullopt;
    out += decoded;
    i += 2;
  }
  return out;
}

StaticFiles::StaticFiles(std::filesystem::path root, std::string content_security_policy)
    : root_(std::move(root)), csp_(std::move(content_security_policy)) {}

std::optional<std::filesystem::path> StaticFiles::resolve(std::string_view url_path) const {
  const auto decoded = percent_decode(url_path);
  if (!decoded || decoded->empty() || decoded->front() != '/') return std::nullopt;
  if (decoded->find('\\') != std::string::npos) return std::nullopt;
  std::filesystem::path path = root_;
  std::string_view rest{*decoded};
  rest.remove_prefix(1);
  // Splitting starts after the leading slash. "//x" or "/a//b" gives an empty segment and is
  // refused. A trailing slash, as in "/a/", just leaves root/a, which the regular-file check
  // refuses when it is a folder.
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
    path /= std::string{segment};
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  std::error_code error;
  // The error_code overload reports a missing or unreadable path as not a regular file instead of
  // throwing.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  return path;
}

Response StaticFiles::operator()(Request&& request) const {
  if (request.method() != Verb::get && request.method() != Verb::head) {
    return json_error(request, Status::method_not_allowed, "405", "Method not allowed");
  }
  const std::string_view path = target_path(request.target());
  // "/" alone would resolve to the root folder itself, which is not a regular file, so it maps to
  // index.html.
  std::optional<std::filesystem::path> file = path == "/" ? resolve("/index.html") : resolve(path);
  // Names under /assets/ carry content hashes, so a miss there is a real 404 rather than a client
  // route.
  if (!file && !is_hashed_asset(path)) {
    // Client routes ("/projects/…", "/editor") reload into the client.
    file = resolve("/index.html");
  }
  if (!file) return json_error(request, Status::not_found, "404", "Not found");

  auto bytes = read_file(*file);
  if (!bytes) {
    spdlog::error("[http] could not read {}", file->string());
    return json_error(request, Status::internal_server_error, "500", "Could not read file");
  }
  beast_http::response<beast_http::string_body> response{Status::ok, request.version()};
  const std::string name = file->filename().string();
  response.set(Field::content_type, mime_type_for(name));
  response.set("X-Content-Type-Options", "nosniff");
  // HTML is revalidated on every load so a new build is picked up. Hashed assets are cached for a
  // year (31536000 seconds) because their names change with their content.
  if (name.ends_with(".html")) {
    response.set("Content-Security-Policy", csp_);
    response.set(Field::cache_control, "no-cache");
  } else if (is_hashed_asset(path)) {
    response.set(Field::cache_control, "public, max-age=31536000, immutable");
  }
  response.keep_alive(request.keep_alive());
  // For HEAD the body stays empty. The file is still read, so a missing or unreadable file gives
  // the same status as GET.
  if (request.method() == Verb::get) response.body() = std::move(*bytes);
  response.prepare_payload();
  return response;
}

}  // namespace veridraft::http
