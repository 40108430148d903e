/*
 * Serves the version manifest: each request builds a fresh JSON response from the file's current
 * contents, or from the built-in default text when the file cannot be used.
 */
#include "app/version_manifest.hpp"

#include <fstream>
#include <sstream>

#include "http/cors.hpp"

namespace veridraft::app {

namespace {

std::string manifest_text(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  // A size error, a missing file or a file over the byte limit all give the default without the
  // file being opened.
  if (error || size > kMaxVersionManifestBytes) return std::string{kDefaultVersionManifest};
  std::ifstream in{file, std::ios::binary};
  std::ostringstream text;
  text << in.rdbuf();
  // A read that fails part way also gives the default, never a partial file.
  return in ? text.str() : std::string{kDefaultVersionManifest};
}

}  // namespace

http::Router::Handler version_manifest_route(std::filesystem::path file) {
  return [file = std::move(file)](http::Request&& request) -> http::Response {
    http::beast_http::response<http::beast_http::string_body> response{http::Status::ok, request.version()};
    response.set(http::Field::content_type, "application/json; charset=utf-8");
    response.set(http::Field::cache_control, "no-store");
    http::add_cors_headers(request, response.base());
    response.keep_alive(request.keep_alive());
    // HEAD does not read the file at all; its headers are prepared from an empty body.
    if (request.method() != http::Verb::head) response.body() = manifest_text(file);
    response.prepare_payload();
    return response;
  };
}

}  // namespace veridraft::app
