#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.hpp"
#include "rpc/registry.hpp"

// Expiring links through which someone without an account sees one inspection item, RFI or
// submittal and answers it once. The token is shown once, when it is made, and stored only as
// its SHA-256 digest; it is never logged. Every anonymous call checks the token again.
namespace veridraft::domain {

inline constexpr int kExternalLinkDefaultHours = 168;
inline constexpr int kExternalLinkMaxHours = 24 * 90;
// What one file uploaded through a link may weigh, and how many files one link may upload.
inline constexpr std::uint64_t kExternalUploadMaxBytes = 25ull * 1024 * 1024;
inline constexpr int kExternalUploadsPerLink = 20;
// Room for the multipart form around one such file: what the request body may exceed the file by.
inline constexpr std::uint64_t kExternalUploadFormBytes = 64 * 1024;
inline constexpr std::string_view kExternalUploadTooLarge = "파일이 너무 큽니다 (최대 25MB).";
// The refusal of every token that is unknown, expired, revoked or points at nothing: the page
// never tells which.
inline constexpr std::string_view kInvalidLink = "유효하지 않거나 만료된 링크입니다.";

struct ExternalToken {
  std::string id;
  std::string target_kind;  // "issue", "rfi" or "submittal"
  std::string target_id;
  std::string project_id;
  std::string scope;  // "respond" or "view"
  std::string email;  // may be empty
  bool responded = false;
};

// The link the token opens when it is neither revoked nor expired and its target still exists in
// its project; nothing otherwise. With `lock` the token row is locked for the transaction
// (PostgreSQL), so that two answers through one link cannot both pass. Throws db::DbError.
std::optional<ExternalToken> find_external_token(db::Connection& connection, std::string_view token, bool lock);

// The object path extension for an accepted upload type of the target kind ("pdf", "png", "jpg",
// "webp"), or empty when the type is not accepted (inspection items take images only).
std::string external_upload_extension(std::string_view target_kind, std::string_view content_type);

// Why bytes uploaded to an issued path (whose extension names the kind issued) are refused, or
// empty when they may be stored: the content must be the issued kind and at most
// kExternalUploadMaxBytes long. Pure.
std::string external_upload_problem(std::string_view path, std::string_view head, std::uint64_t size);

// The owner recorded on the signed upload grant of a link's upload: "external:<token row id>".
inline constexpr std::string_view kExternalUploadOwner = "external:";

// create_external_token, revoke_external_token, redeem_external_token, external_respond_rfi,
// external_respond_submittal, external_respond_issue, external_attach_submittal and
// external_attach_issue_photo.
void register_external_link_procedures(rpc::Registry& registry);

}  // namespace veridraft::domain
