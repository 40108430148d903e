/*
 * Opens a shared sheet from a link token, without a session, and returns its details with a
 * short-lived signed download address for its file. The token is resolved in one database
 * transaction, and every failure to find an active sheet becomes the same 404. The address is
 * signed to expire kSharedFileSeconds from now.
 */
#include "functions/share_sheet.hpp"

#include <boost/json.hpp>

#include "api/api_error.hpp"
#include "api/json_body.hpp"
#include "api/query_string.hpp"
#include "api/responses.hpp"
#include "domain/sharing/share_links.hpp"

namespace veridraft::functions {
namespace json = boost::json;

namespace {

// Each path segment encoded; the separators stay.
std::string encoded_path(std::string_view path) {
  // Example: "a b/c.pdf" becomes the encoding of "a b", a literal '/', then the encoding of
  // "c.pdf". A trailing slash yields an empty final segment.
  std::string out;
  std::size_t start = 0;
  while (true) {
    const auto slash = path.find('/', start);
    out +=
        api::url_encode(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    out += '/';
    start = slash + 1;
  }
  return out;
}

}  // namespace

http::Response share_sheet(const api::ServiceContext& context, const storage::UrlSigner& signer,
                           const http::Request& request) {
  const std::string token = api::text_member(api::parse_json_body(request), "token");
  const auto sheet = context.database.transaction(
      [&](db::Connection& connection) { return domain::open_shared_sheet(connection, token); }, false);
  if (!sheet) throw api::ApiError(http::Status::not_found, "NOT_FOUND", "유효하지 않거나 만료된 링크입니다");
  // The expiry is an absolute Unix time in seconds: now plus 120.
  const auto expires =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count() +
      kSharedFileSeconds;
  const std::string signed_token =
      signer.sign(storage::Grant::download, {"drawings", sheet->storage_path, false, {}}, expires);
  // The address encodes the path segment by segment, while the signed grant names the raw storage
  // path.
  const std::string url = context.public_url + "/storage/v1/object/sign/drawings/" + encoded_path(sheet->storage_path) +
                          "?token=" + signed_token;
  return api::text_response(request, http::Status::ok,
                            json::serialize(json::object{{"projectName", sheet->project_name},
                                                         {"sheetName", sheet->sheet_name},
                                                         {"pageCount", sheet->page_count},
                                                         {"fileType", sheet->file_type},
                                                         {"signedUrl", url},
                                                         {"markups", sheet->markups}}));
}

}  // namespace veridraft::functions
