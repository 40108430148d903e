/*
 * Hands a holder of an external answering link a signed slot for uploading one file. One
 * transaction checks the link, the declared type and the per-link file count, then records the
 * future path against the link. Only after it commits is the storage token signed, so a failed
 * check yields no URL. The path returned is what the later attach step must name through the same
 * link.
 */
#include "functions/external_upload.hpp"

#include <boost/json.hpp>

#include "api/api_error.hpp"
#include "api/json_body.hpp"
#include "api/responses.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"
#include "domain/sharing/external_tokens.hpp"
#include "storage/object_store.hpp"

namespace veridraft::functions {
namespace json = boost::json;
using api::ApiError;
using http::Status;

namespace {

// Lifetime of the signed upload URL: 15 × 60 = 900 seconds from issue.
constexpr std::int64_t kUploadSeconds = 15 * 60;

}  // namespace

http::Response external_upload(const api::ServiceContext& context, const storage::UrlSigner& signer,
                               const http::Request& request) {
  const auto body = api::parse_json_body(request);
  const std::string token = api::text_member(body, "token");
  const std::string content_type = api::text_member(body, "contentType");
  struct Issued {
    std::string path;
    std::string token_id;
  };
  const Issued issued = context.database.transaction([&](db::Connection& connection) {
    const auto link = domain::find_external_token(connection, token, true);
    // Checks run in a fixed order: link validity, respond scope, target kind, not yet answered,
    // content type, file count. The first failure decides the status and code.
    if (!link) throw ApiError(Status::bad_request, "invalid_link", std::string{domain::kInvalidLink});
    if (link->scope != "respond") throw ApiError(Status::forbidden, "view_only", "이 링크는 열람 전용입니다.");
    if (link->target_kind != "issue" && link->target_kind != "submittal") {
      throw ApiError(Status::bad_request, "invalid_link", "이 링크로는 파일을 첨부할 수 없습니다.");
    }
    if (link->responded) {
      throw ApiError(Status::bad_request, "link_used", "이 링크로는 이미 회신이 제출되었습니다.");
    }
    // An empty extension means this content type is not accepted for the target kind; otherwise it
    // ends the object name.
    const std::string extension = domain::external_upload_extension(link->target_kind, content_type);
    if (extension.empty()) {
      throw ApiError(
          Status::unsupported_media_type, "unsupported_type",
          "지원하지 않는 파일 형식입니다: " + (content_type.empty() ? std::string{"알 수 없음"} : content_type));
    }
    // Counts every slot ever issued for the link, whether uploaded or attached or not, so
    // abandoned slots also use up the allowance.
    const auto count =
        connection.exec("SELECT count(*) FROM external_uploads WHERE token_id = $1", {db::Param::of(link->id)});
    if (db::to_integer(count.rows.at(0).at(0)) >= domain::kExternalUploadsPerLink) {
      throw ApiError(Status::too_many_requests, "too_many_files", "이 링크로 올릴 수 있는 파일 수를 넘었습니다.");
    }
    // The target's own folder, as members' attachments: "{project}/{kind}_{id}__{uuid}.{ext}".
    const std::string path = link->project_id + "/" + link->target_kind + "_" + link->target_id + "__" +
                             crypto::random_uuid() + "." + extension;
    connection.exec(
        "INSERT INTO external_uploads (id, token_id, path, content_type, created_at) VALUES ($1, $2, $3, $4, $5)",
        {db::Param::of(crypto::random_uuid()), db::Param::of(link->id), db::Param::of(path),
         db::Param::of(content_type), db::Param::of(clock::now_iso())});
    return Issued{path, link->id};
  });
  // The grant names the bucket, this exact path and an owner made of kExternalUploadOwner followed
  // by the link's id.
  const std::string bucket{storage::kDrawingsBucket};
  const auto expires = clock::unix_seconds(std::chrono::system_clock::now()) + kUploadSeconds;
  const std::string upload_token =
      signer.sign(storage::Grant::upload,
                  {bucket, issued.path, false, std::string{domain::kExternalUploadOwner} + issued.token_id}, expires);
  // The path goes into the URL unencoded; it holds only ids, separators, a uuid and an extension.
  const std::string url =
      context.public_url + "/storage/v1/object/upload/sign/" + bucket + "/" + issued.path + "?token=" + upload_token;
  return api::text_response(
      request, Status::ok,
      json::serialize(json::object{{"path", issued.path}, {"token", upload_token}, {"signedUrl", url}}));
}

}  // namespace veridraft::functions
