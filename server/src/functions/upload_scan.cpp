/*
 * Gates a sheet's file upload in two calls. "authorize" hands out a signed upload address into a
 * quarantine copy of the sheet's file path. "promote" inspects the uploaded bytes, then moves them
 * to the real path and marks the sheet clean. Both calls share the checks of write access,
 * expected path and overwrite rules, and both work on the object store and the sheet's scan
 * status. Promote succeeds only after a client has uploaded to the address that authorize
 * returned. A replacement needs a PDF sheet whose stored file is clean, and must itself be a PDF.
 */
#include "functions/upload_scan.hpp"

#include <spdlog/spdlog.h>
#include <boost/json.hpp>

#include <chrono>

#include "api/api_error.hpp"
#include "api/json_body.hpp"
#include "api/responses.hpp"
#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"
#include "domain/sheets/sheet_rules.hpp"
#include "storage/content_sniffing.hpp"
#include "storage/object_access.hpp"
#include "storage/sheet_files.hpp"

namespace veridraft::functions {
namespace json = boost::json;
using api::ApiError;
using http::Status;

namespace {

constexpr std::string_view kQuarantine = "quarantine/";
constexpr std::int64_t kUploadSeconds = 2 * 3600;

// Example: a real path "x/y.pdf" is quarantined at "quarantine/x/y.pdf" in the same bucket.
std::string quarantine_path(const std::string& real_path) { return std::string{kQuarantine} + real_path; }

}  // namespace

http::Response UploadScan::handle(const http::Request& request, const api::Caller& caller) const {
  // A service-role caller may act without a signed-in user.
  if (!caller.signed_in() && caller.role != api::Role::service) {
    throw ApiError(Status::unauthorized, "UNAUTHORIZED", "Sign-in required");
  }
  const auto body = api::parse_json_body(request);
  const std::string action = api::text_member(body, "action");
  const std::string sheet_id = api::text_member(body, "sheet_id");
  const std::string real_path = api::text_member(body, "real_path");
  const auto* overwrite_flag = body.is_object() ? body.as_object().if_contains("overwrite") : nullptr;
  const bool overwrite = overwrite_flag && overwrite_flag->is_bool() && overwrite_flag->as_bool();
  if (action != "authorize" && action != "promote") {
    throw ApiError(Status::bad_request, "INVALID_ACTION", "action must be \"authorize\" or \"promote\"");
  }
  if (!crypto::is_uuid(sheet_id)) throw ApiError(Status::bad_request, "INVALID_SHEET", "sheet_id must be a sheet id");

  const std::string bucket{storage::kDrawingsBucket};
  const auto sheet = context_.database.transaction(
      [&](db::Connection& connection) -> storage::SheetFileRow {
        const auto found = storage::find_sheet_file(connection, sheet_id);
        // A missing sheet and a sheet in a project the caller cannot access both give the same
        // 404.
        const auto access = found ? storage::access_to(connection, caller, found->project_id) : storage::Access::none;
        if (access == storage::Access::none) throw ApiError(Status::not_found, "NOT_FOUND", "Sheet not found");
        if (access != storage::Access::write) {
          throw ApiError(Status::forbidden, "UPLOAD_REFUSED", "Uploading drawings needs the owner or editor role");
        }
        // Promote checks again (and clears the quarantine): the lock may change while the bytes travel.
        if (overwrite && action == "authorize" && !domain::locked_sheets(connection, {found->id}).empty()) {
          throw ApiError(Status::conflict, "ERR_SHEET_LOCKED", std::string{domain::kSheetLockedMessage});
        }
        return *found;
      },
      false);
  const std::string expected = storage::sheet_file_path(sheet);
  // The client's real_path must equal the path derived from the sheet row; any other path is
  // refused, and the message names the expected one.
  if (real_path != expected) {
    throw ApiError(Status::bad_request, "INVALID_PATH", "real_path must be \"" + expected + "\" for this sheet");
  }
  const bool stored = store_.find(bucket, expected).has_value();
  if (overwrite) {
    // Replacing needs a stored file whose status is "clean". A sheet with an empty file type is
    // treated as a PDF sheet here.
    if (!stored || sheet.scan_status != "clean") {
      throw ApiError(Status::conflict, "NOTHING_STORED", "This sheet has no checked file to replace");
    }
    if (!sheet.file_type.empty() && sheet.file_type != "pdf") {
      throw ApiError(Status::conflict, "NOT_A_PDF_SHEET", "Only the file of a PDF sheet can be replaced");
    }
  } else if (stored) {
    // A new upload never replaces a checked file; replacing goes through the overwrite checks.
    throw ApiError(Status::conflict, "ALREADY_STORED", "This sheet already has its file: replace it with overwrite");
  }
  const std::string quarantined = quarantine_path(expected);

  if (action == "authorize") {
    // A retried upload starts from an empty quarantine.
    store_.remove(bucket, {quarantined});
    // The upload address stays valid for two hours.
    const auto expires = clock::unix_seconds(std::chrono::system_clock::now()) + kUploadSeconds;
    const std::string token =
        signer_.sign(storage::Grant::upload, {bucket, quarantined, true, caller.user_id}, expires);
    const std::string url =
        context_.public_url + "/storage/v1/object/upload/sign/" + bucket + "/" + quarantined + "?token=" + token;
    return api::text_response(
        request, Status::ok,
        json::serialize(json::object{
            {"signedUrl", url}, {"token", token}, {"path", quarantined}, {"quarantine_path", quarantined}}));
  }

  // From here on the action is "promote", and the bytes must already wait at the quarantine path.
  const auto waiting = store_.find(bucket, quarantined);
  if (!waiting) {
    throw ApiError(Status::not_found, "NOTHING_UPLOADED", "No uploaded file waits for this sheet: upload it first");
  }
  // Only the first kSniffBytes of the object are read to decide its kind.
  const auto kind = storage::sniff_kind(store_.head(*waiting, storage::kSniffBytes));
  // A new upload accepts any recognised kind, while a replacement accepts only a PDF. A refused
  // file is deleted from quarantine in both cases.
  if (overwrite ? kind != storage::FileKind::pdf : kind == storage::FileKind::unknown) {
    store_.remove(bucket, {quarantined});
    // A refused replacement leaves the stored, checked file and its status as they were.
    if (!overwrite) {
      // Only a refused first upload marks the sheet rejected and notifies listeners of the sheets
      // change.
      context_.database.transaction(
          [&](db::Connection& connection) { storage::set_scan_status(connection, sheet.id, "rejected"); });
      context_.notify({{"sheets", api::RowChange::Kind::update, {sheet.id}}});
    }
    spdlog::warn("[upload-scan] refused an upload for sheet {}: unrecognised content", sheet.id);
    const std::string message = overwrite ? "The replacement file is not a PDF document"
                                          : "The uploaded file is not a PDF, JPEG, PNG, WebP, IFC or DXF file";
    // The refusal is returned as a 422 JSON answer with status "rejected", not thrown as an
    // ApiError.
    return api::text_response(request, Status::unprocessable_entity,
                              json::serialize(json::object{{"status", "rejected"},
                                                           {"code", "UNSUPPORTED_CONTENT"},
                                                           {"message", message},
                                                           {"details", nullptr},
                                                           {"hint", nullptr}}));
  }
  const std::string content_type{storage::mime_of(kind)};
  if (overwrite) {
    // The lock is checked again because it may have been set while the bytes were uploading. A
    // locked sheet loses its quarantined file and gets a 409.
    const bool locked = context_.database.transaction(
        [&](db::Connection& connection) { return !domain::locked_sheets(connection, {sheet.id}).empty(); }, false);
    if (locked) {
      store_.remove(bucket, {quarantined});
      throw ApiError(Status::conflict, "ERR_SHEET_LOCKED", std::string{domain::kSheetLockedMessage});
    }
  }
  // The file takes its place and the sheet is marked clean in one transaction: no crash leaves a
  // checked file unmarked, or a mark without its file.
  store_.move(bucket, quarantined, expected, content_type,
              [&](db::Connection& connection) { storage::set_scan_status(connection, sheet.id, "clean"); });
  // Listeners of the sheets table are told of the status change only after the move has completed.
  context_.notify({{"sheets", api::RowChange::Kind::update, {sheet.id}}});
  return api::text_response(
      request, Status::ok,
      json::serialize(json::object{{"status", "clean"}, {"path", expected}, {"content_type", content_type}}));
}

}  // namespace veridraft::functions
