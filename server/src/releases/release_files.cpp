/*
 * Serves release files from disk over GET and HEAD. The request path, with the releases prefix
 * removed, is resolved through StaticFiles. A path that cannot be resolved, or a file that cannot
 * be opened, gives a 404. The file is streamed as the response body, with a content type taken
 * from its name and a cache policy that keeps .json manifests uncached.
 */
#include "releases/release_files.hpp"

#include "http/mime_types.hpp"
#include "http/router.hpp"

namespace veridraft::releases {

using http::beast_http::file_body;

ReleaseFiles::ReleaseFiles(std::filesystem::path root) : files_(std::move(root), std::string{}) {}

http::Response ReleaseFiles::operator()(http::Request&& request) const {
  // Any other method is answered with a 405 before the path is looked at.
  if (request.method() != http::Verb::get && request.method() != http::Verb::head) {
    return http::json_error(request, http::Status::method_not_allowed, "405", "Method not allowed");
  }
  std::string_view path = http::target_path(request.target());
  // For example, "/releases/win/latest.json" becomes "/win/latest.json" before it is resolved.
  path.remove_prefix(std::string_view{kReleasesPrefix}.size());
  const auto file = files_.resolve(path);
  if (!file) return http::json_error(request, http::Status::not_found, "404", "Not found");

  // Release builds are large: stream them from disk rather than reading them into memory.
  file_body::value_type body;
  boost::beast::error_code error;
  body.open(file->c_str(), boost::beast::file_mode::scan, error);
  // A file that disappears or cannot be opened between resolve and open also gives a 404.
  if (error) return http::json_error(request, http::Status::not_found, "404", "Not found");
  // The size is read from the open file, so Content-Length matches what will be streamed.
  const auto size = body.size();
  http::beast_http::response<file_body> response{std::piecewise_construct, std::make_tuple(std::move(body)),
                                                 std::make_tuple(http::Status::ok, request.version())};
  const std::string name = file->filename().string();
  response.set(http::Field::content_type, http::mime_type_for(name));
  response.set("X-Content-Type-Options", "nosniff");
  // Manifests must be fetched again on every check. Other files may be cached for five minutes.
  response.set(http::Field::cache_control, name.ends_with(".json") ? "no-cache" : "public, max-age=300");
  response.keep_alive(request.keep_alive());
  response.content_length(size);
  // HEAD copies every header, including Content-Length, onto an empty-body response. The file is
  // opened only so its size can be read.
  if (request.method() == http::Verb::head) {
    http::beast_http::response<http::beast_http::empty_body> head{http::Status::ok, request.version()};
    head.base() = response.base();
    return head;
  }
  return response;
}

}  // namespace veridraft::releases
