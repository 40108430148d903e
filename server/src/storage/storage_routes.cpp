/*
 * Serves the storage object API of the drawings bucket over HTTP. storage_routes builds one
 * StorageService shared by two entries. The first is a plain handler for reads, listings, signing
 * and deletes, which decodes the path after kStoragePrefix and dispatches on its next segment. The
 * second is a streaming route for uploads, which decides on the header alone (is_upload,
 * admit_upload, upload_body_limit) and then stores the spooled body in handle_upload. Errors on
 * either path come back as the protocol's JSON body with statusCode, error and message.
 */
#include "storage/storage_routes.hpp"

#include <spdlog/spdlog.h>
#include <boost/beast/http/file_body.hpp>
#include <boost/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <fstream>
#include <limits>
#include <map>
#include <set>

#include "api/api_error.hpp"
#include "api/json_body.hpp"
#include "api/query_string.hpp"
#include "api/refusal.hpp"
#include "api/responses.hpp"
#include "clock/iso_time.hpp"
#include "domain/sharing/external_tokens.hpp"
#include "domain/sheets/sheet_rules.hpp"
#include "http/cors.hpp"
#include "rest/rest_routes.hpp"
#include "storage/content_sniffing.hpp"
#include "storage/gated_paths.hpp"
#include "storage/mapped_file.hpp"
#include "storage/multipart.hpp"
#include "storage/object_access.hpp"
#include "storage/object_json.hpp"
#include "storage/object_path.hpp"

namespace veridraft::storage {
namespace json = boost::json;
using api::ApiError;
using http::Status;
using http::Verb;

namespace {

// A year of 365 days, 31,536,000 seconds, is the longest expiresIn a signed download may ask for.
constexpr std::int64_t kMaxSignedSeconds = 365LL * 24 * 3600;
// Signed upload URLs last two hours, 7200 seconds.
constexpr std::int64_t kSignedUploadSeconds = 2 * 3600;
// One sign or delete call may name at most 1000 paths, and one listing returns at most 1000
// entries.
constexpr std::size_t kMaxPathsPerCall = 1000;
constexpr std::size_t kMaxListLimit = 1000;
constexpr const char* kNotFound = "Object not found";
constexpr const char* kWriteRefused =
    "You do not have permission to change files of this project (owners and editors may)";
constexpr const char* kGateOnly = "Drawing files are written only through the upload check (the upload-scan function)";
constexpr const char* kThumbnailNotImage = "A sheet thumbnail must be a JPEG, PNG or WebP image";

// The current time in unix seconds, the unit the signer uses for expiry.
std::int64_t now_unix() { return clock::unix_seconds(std::chrono::system_clock::now()); }

// The length a request declares, 0 when it declares none (a chunked body).
std::uint64_t declared_length(const http::Request& request) {
  const std::string_view text = request[http::Field::content_length];
  std::uint64_t length = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
  // The whole header must be digits: "4096" gives 4096, while "4096x" or an absent header gives 0,
  // which passes any check against a limit.
  return error == std::errc{} && end == text.data() + text.size() ? length : 0;
}

http::Response storage_error(const http::Request& request, const ApiError& error) {
  // statusCode is sent as text, e.g. "404", not as a number.
  const json::object body{{"statusCode", std::to_string(static_cast<unsigned>(error.status()))},
                          {"error", error.code()},
                          {"message", error.what()}};
  return api::text_response(request, error.status(), json::serialize(body));
}

http::Response json_answer(const http::Request& request, const json::value& body) {
  return api::text_response(request, Status::ok, json::serialize(body));
}

void require_valid_path(std::string_view name) {
  // An invalid object path is a 400 InvalidKey carrying the reason from object_path_problem.
  if (const auto problem = object_path_problem(name)) throw ApiError(Status::bad_request, "InvalidKey", *problem);
}

// Types a browser may show in place; everything else is served as a download in a sandbox, so a
// stored page or script never runs on this origin.
bool shown_inline(std::string_view type) {
  return type == "application/pdf" || type == "image/jpeg" || type == "image/png" || type == "image/webp";
}

std::string base_name(std::string_view name) {
  // The text after the last '/', or the whole name when there is none: "p1/sub/a.pdf" gives
  // "a.pdf".
  const auto slash = name.rfind('/');
  return std::string{slash == std::string_view::npos ? name : name.substr(slash + 1)};
}

// RFC 6266 filename: ASCII fallback plus the UTF-8 form.
std::string attachment(std::string_view filename) {
  std::string ascii;
  for (const char c : filename) {
    const auto u = static_cast<unsigned char>(c);
    // Control bytes, non-ASCII bytes, quotes and backslashes become '_' in the plain filename, so
    // plan "A".pdf becomes plan _A_.pdf. filename* carries the URL-encoded original.
    ascii += (u < 0x20 || u >= 0x7F || c == '"' || c == '\\') ? '_' : c;
  }
  return "attachment; filename=\"" + ascii + "\"; filename*=UTF-8''" + api::url_encode(filename);
}

// Splits "bucket/path…" into its bucket and object path (empty when there is none).
std::pair<std::string, std::string> split_bucket(std::string_view rest) {
  // "drawings/p1/a.pdf" gives "drawings" and "p1/a.pdf"; "drawings" alone gives an empty path.
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return {std::string{rest}, {}};
  return {std::string{rest.substr(0, slash)}, std::string{rest.substr(slash + 1)}};
}

std::int64_t expires_in(const json::value& body) {
  // A missing or non-numeric expiresIn leaves 0 and is refused. A fractional one is truncated, so
  // 1.9 gives 1, and an unsigned value beyond the maximum is never taken.
  const auto* value = body.is_object() ? body.as_object().if_contains("expiresIn") : nullptr;
  std::int64_t seconds = 0;
  if (value && value->is_int64()) seconds = value->as_int64();
  if (value && value->is_uint64() && value->as_uint64() <= static_cast<std::uint64_t>(kMaxSignedSeconds)) {
    seconds = static_cast<std::int64_t>(value->as_uint64());
  }
  if (value && value->is_double() && value->as_double() >= 1 && value->as_double() <= kMaxSignedSeconds) {
    seconds = static_cast<std::int64_t>(value->as_double());
  }
  if (seconds < 1 || seconds > kMaxSignedSeconds) {
    throw ApiError(Status::bad_request, "InvalidRequest",
                   "expiresIn must be a number of seconds from 1 to " + std::to_string(kMaxSignedSeconds));
  }
  return seconds;
}

std::vector<std::string> text_list(const json::value& body, std::string_view member) {
  const auto* list = body.is_object() ? body.as_object().if_contains(member) : nullptr;
  if (!list || !list->is_array()) {
    throw ApiError(Status::bad_request, "InvalidRequest", std::string{member} + " must be a list of paths");
  }
  // More than 1000 entries refuse the whole call before any is read, and a single non-text entry
  // refuses it too.
  if (list->as_array().size() > kMaxPathsPerCall) {
    throw ApiError(Status::bad_request, "InvalidRequest",
                   "At most " + std::to_string(kMaxPathsPerCall) + " paths per call");
  }
  std::vector<std::string> out;
  for (const auto& item : list->as_array()) {
    if (!item.is_string())
      throw ApiError(Status::bad_request, "InvalidRequest", std::string{member} + " must be texts");
    out.emplace_back(item.as_string());
  }
  return out;
}

class StorageService {
 public:
  StorageService(const api::ServiceContext& context, const ObjectStore& store, const UrlSigner& signer)
      : context_(context), store_(store), signer_(signer) {}

  // Lets the streaming route claim a request from its header alone.
  static bool is_upload(const http::Request& header) { return upload_target(header).has_value(); }

  http::Response handle(http::Request&& request) {
    // Declared outside the try, so a database error is mapped with whatever caller was identified,
    // or a default Caller if identification had not happened yet.
    api::Caller caller;
    try {
      const std::string_view raw{http::target_path(request.target())};
      // Only the text after kStoragePrefix is decoded and matched, so an escaped "%2F" acts as a
      // separator in routing.
      auto decoded = decode_url_path(raw.substr(std::min(raw.size(), std::string_view{kStoragePrefix}.size())));
      if (!decoded) throw ApiError(Status::bad_request, "InvalidKey", "The path has a malformed % escape");
      std::string_view rest = *decoded;
      if (!rest.starts_with("/object/")) throw ApiError(Status::not_found, "not_found", "Not found");
      // Drops the 8 characters of "/object/".
      rest.remove_prefix(8);
      const Verb method = request.method();
      const bool reading = method == Verb::get || method == Verb::head;

      // Signed URLs carry their own grant: no API key (an <img> or a plain PUT sends none).
      if (rest.starts_with("sign/") && reading) return signed_download(request, split_bucket(rest.substr(5)));

      // Every route after this point needs an identified caller.
      caller = api::identify(request, context_);
      if (rest.starts_with("sign/") && method == Verb::post) {
        const auto [bucket, name] = split_bucket(rest.substr(5));
        // With no path after the bucket, the call signs a list of paths from the body; with a
        // path, it signs that one object.
        return name.empty() ? sign_many(request, caller, bucket) : sign_one(request, caller, bucket, name);
      }
      if (rest.starts_with("upload/sign/") && method == Verb::post) {
        return create_upload_url(request, caller, split_bucket(rest.substr(12)));
      }
      if (rest.starts_with("list/") && method == Verb::post) return list(request, caller, rest.substr(5));
      if (rest.starts_with("authenticated/") && reading) {
        return download(request, caller, split_bucket(rest.substr(14)));
      }
      if (rest.starts_with("info/") && reading) return info(request, caller, split_bucket(rest.substr(5)));
      // Public paths are refused outright, whatever the method.
      if (rest.starts_with("public/")) {
        throw ApiError(Status::bad_request, "InvalidRequest", "The bucket is not public: use a signed URL");
      }
      const auto target = split_bucket(rest);
      switch (method) {
        case Verb::get:
        case Verb::head:
          return download(request, caller, target);
        case Verb::delete_:
          // A DELETE without a path takes its names from the body's "prefixes" list; with a path
          // it removes that single object.
          return target.second.empty() ? remove_many(request, caller, target.first)
                                       : remove_one(request, caller, target);
        // Any other method reaching this handler, POST and PUT included, gets 405.
        default:
          throw ApiError(Status::method_not_allowed, "InvalidRequest", "Unsupported HTTP method");
      }
    } catch (const ApiError& error) {
      return storage_error(request, error);
    } catch (const db::DbError& error) {
      return storage_error(request, rest::db_error_to_api(error, caller));
    }
  }

 private:
  static bool header_says_upsert(const http::Request& request) {
    const auto value = request["x-upsert"];
    // Only "true" and "1" count; any other value, or none, means false.
    return value == "true" || value == "1";
  }

  Access access(const api::Caller& caller, std::string_view path) const {
    // Access is decided afresh by access_to, in its own transaction, on each call.
    return context_.database.transaction(
        [&](db::Connection& connection) { return access_to(connection, caller, path); }, false);
  }

  void require_write(const api::Caller& caller, std::string_view path) const {
    if (access(caller, path) != Access::write) throw ApiError(Status::forbidden, "Unauthorized", kWriteRefused);
  }

  // Writing (not removing) an object: drawing files and the quarantine belong to the upload gate,
  // so an unchecked file never stands where members open drawings.
  // Whether the caller may write the object; `upsert` asks to replace an existing one, which a
  // member who may only add record files (Access::add) never does.
  void require_object_write(const api::Caller& caller, std::string_view path, bool upsert) const {
    // Service callers pass the gate-only check but still need access below.
    if (caller.role != api::Role::service && written_only_by_gate(path)) {
      throw ApiError(Status::forbidden, "Unauthorized", kGateOnly);
    }
    const Access granted = access(caller, path);
    // Access::add allows creating only, so add-level access is refused when upsert is asked for.
    if (granted == Access::write || (granted == Access::add && !upsert)) return;
    throw ApiError(Status::forbidden, "Unauthorized", kWriteRefused);
  }

  // Removing objects: a locked drawing's files stay, by the rule that keeps its rows. (The upload
  // gate's quarantine lies outside every project folder: only the server reaches it.)
  void require_removable(const api::Caller& caller, const std::vector<std::string>& names) const {
    if (caller.role == api::Role::service) return;
    std::vector<std::string> sheets;
    for (const auto& name : names) {
      // Only names that belong to a drawing sheet contribute a sheet id; other files are never
      // held back as locked.
      if (const auto sheet = drawing_sheet(name); !sheet.empty()) sheets.emplace_back(sheet);
    }
    // One locked sheet among the names refuses the whole removal with a 409.
    const bool locked = context_.database.transaction(
        [&](db::Connection& connection) { return !domain::locked_sheets(connection, sheets).empty(); }, false);
    if (locked) {
      throw ApiError(Status::conflict, "ERR_SHEET_LOCKED", std::string{domain::kSheetLockedMessage},
                     std::string{api::refusal::kSheetLocked});
    }
  }

  // The object when the caller may read it; 404 otherwise, so that others learn nothing.
  ObjectInfo readable(const api::Caller& caller, const std::string& bucket, const std::string& name) const {
    ObjectStore::require_bucket(bucket);
    require_valid_path(name);
    // Access is checked before the lookup, so a missing object and one the caller may not read
    // both give the same 404.
    if (access(caller, name) == Access::none) throw ApiError(Status::not_found, "not_found", kNotFound);
    auto object = store_.find(bucket, name);
    if (!object) throw ApiError(Status::not_found, "not_found", kNotFound);
    return std::move(*object);
  }

  // ---- uploads: decided on the header, stored from the spooled body ----------------------------
  struct UploadTarget {
    std::pair<std::string, std::string> object;
    bool signed_url = false;
  };

  // Which upload the request is, or nothing when it is none (other requests take the API path).
  static std::optional<UploadTarget> upload_target(const http::Request& request) {
    const Verb method = request.method();
    if (method != Verb::post && method != Verb::put) return std::nullopt;
    const std::string_view raw{http::target_path(request.target())};
    // Uses the same decoding and prefix handling as handle, so both agree on which requests are
    // uploads.
    auto decoded = decode_url_path(raw.substr(std::min(raw.size(), std::string_view{kStoragePrefix}.size())));
    if (!decoded) return std::nullopt;
    std::string_view rest = *decoded;
    if (!rest.starts_with("/object/")) return std::nullopt;
    rest.remove_prefix(8);
    if (rest.starts_with("upload/sign/")) {
      if (method != Verb::put) return std::nullopt;  // POST there asks for a signed URL
      return UploadTarget{split_bucket(rest.substr(12)), true};
    }
    // These prefixes belong to the API handler even for POST or PUT.
    for (const char* other : {"sign/", "list/", "authenticated/", "info/", "public/"}) {
      if (rest.starts_with(other)) return std::nullopt;
    }
    // Any other POST or PUT under /object/ is a plain upload to bucket/path.
    return UploadTarget{split_bucket(rest), false};
  }

  struct UploadGrant {
    std::string owner;
    bool upsert = false;
    // An outside link holder's uploads are recognized by the owner prefix recorded in the token.
    bool external() const { return owner.starts_with(domain::kExternalUploadOwner); }
  };

  // The most bytes an outside link holder's upload body may bring: the file cap and its form.
  static constexpr std::uint64_t kExternalBodyBytes =
      domain::kExternalUploadMaxBytes + domain::kExternalUploadFormBytes;

  // Who may write the object: a signed URL's grant, or a signed-in caller with write access.
  UploadGrant upload_grant(const http::Request& request, const UploadTarget& target) const {
    const auto& [bucket, name] = target.object;
    ObjectStore::require_bucket(bucket);
    require_valid_path(name);
    if (target.signed_url) {
      // The token comes from the query string, and owner and upsert come from the token alone, not
      // from request headers.
      const auto token = api::query_value(api::parse_query(request.target()), "token");
      const auto grant = token ? signer_.verify(*token, Grant::upload, bucket, name, now_unix()) : std::nullopt;
      if (!grant) {
        throw ApiError(Status::bad_request, "InvalidSignature", "The signed upload URL is invalid or has expired");
      }
      return {grant->owner, grant->upsert};
    }
    const api::Caller caller = api::identify(request, context_);
    // PUT always replaces; POST replaces only with x-upsert.
    const bool upsert = request.method() == Verb::put || header_says_upsert(request);
    require_object_write(caller, name, upsert);
    // The caller's user id becomes the object's owner.
    return {caller.user_id, upsert};
  }

 public:
  // The body limit of an upload the header admitted: an outside link holder's is the file cap
  // (counted while a chunked body arrives); others keep the route's.
  std::size_t upload_body_limit(const http::Request& request) const {
    try {
      // Only a signed upload whose token owner is external gets the smaller cap, the file cap plus
      // its form allowance. Any refusal here is reported by admit_upload and handle_upload
      // instead.
      const auto target = upload_target(request);
      // Outside link holders upload through signed URLs only: a plain upload needs no second look.
      if (target && target->signed_url && upload_grant(request, *target).external()) return kExternalBodyBytes;
    } catch (const std::exception&) {
      // Refused already by admit_upload; nothing to narrow.
    }
    // The largest size_t narrows nothing.
    return std::numeric_limits<std::size_t>::max();
  }

  std::optional<http::Response> admit_upload(http::Request& request) const {
    api::Caller caller;
    try {
      const auto target = upload_target(request);
      if (!target) throw ApiError(Status::bad_request, "InvalidRequest", "Not an upload");
      // A file through an outside link is refused on its declared length, before any byte is spooled.
      if (upload_grant(request, *target).external() && declared_length(request) > kExternalBodyBytes) {
        throw ApiError(Status::payload_too_large, "payload_too_large", std::string{domain::kExternalUploadTooLarge});
      }
      // An empty result admits the body to be spooled.
      return std::nullopt;
    } catch (const ApiError& error) {
      return storage_error(request, error);
    } catch (const db::DbError& error) {
      return storage_error(request, rest::db_error_to_api(error, caller));
    }
  }

  http::Response handle_upload(http::Request&& request, const std::filesystem::path& body_file) const {
    api::Caller caller;
    try {
      const auto target = upload_target(request);
      if (!target) throw ApiError(Status::bad_request, "InvalidRequest", "Not an upload");
      // Asked again: the grant or the member's role may have changed while the body arrived.
      const UploadGrant grant = upload_grant(request, *target);
      return store_upload(request, target->object, grant, body_file);
    } catch (const ApiError& error) {
      return storage_error(request, error);
    } catch (const db::DbError& error) {
      return storage_error(request, rest::db_error_to_api(error, caller));
    }
  }

 private:
  http::Response store_upload(const http::Request& request, const std::pair<std::string, std::string>& target,
                              const UploadGrant& grant, const std::filesystem::path& body_file) const {
    Upload upload;
    upload.upsert = grant.upsert;
    upload.owner = grant.owner;
    const std::string content_type{request[http::Field::content_type]};
    std::optional<MappedFile> form;
    // A multipart body is mapped from the spooled file and parsed in place. The file part's bytes
    // are a view into that mapping, so form must live until put has stored them.
    if (const auto boundary = multipart_boundary(content_type)) {
      try {
        form.emplace(body_file);
      } catch (const std::runtime_error& error) {
        spdlog::error("[storage] cannot read a spooled upload: {}", error.what());
        throw ApiError(Status::internal_server_error, "InternalError", "The upload could not be read");
      }
      const auto parts = parse_multipart(form->view(), *boundary);
      if (!parts) throw ApiError(Status::bad_request, "InvalidRequest", "The multipart form is malformed");
      const FormPart* file = nullptr;
      for (const auto& part : *parts) {
        // cacheControl is cut to its first 64 bytes.
        if (part.name == "cacheControl") upload.cache_control = std::string{part.data.substr(0, 64)};
        // The first part with a filename, or with no field name, is the file; any later such part
        // is ignored.
        if (!file && (part.filename || part.name.empty())) file = &part;
      }
      if (!file) throw ApiError(Status::bad_request, "InvalidRequest", "The form holds no file");
      upload.bytes = file->data;
      upload.declared_type = file->content_type;
    } else {
      // For a raw body, put takes over the spooled file itself, with the Content-Type and
      // Cache-Control headers as its type and cache lifetime.
      upload.file = body_file;
      upload.declared_type = content_type;
      upload.cache_control = std::string{request[http::Field::cache_control]};
    }
    const bool external = grant.external();
    // Thumbnails and outside uploads get content checks before put, which reads its own head to
    // settle the type.
    if (is_sheet_thumbnail(target.second) || external) {
      std::string head{upload.bytes.substr(0, kSniffBytes)};
      std::uint64_t size = upload.bytes.size();
      // For a raw body the head and size are read from the spooled file, since bytes is empty
      // then.
      if (!upload.file.empty()) {
        std::ifstream in{upload.file, std::ios::binary};
        head.resize(kSniffBytes);
        in.read(head.data(), static_cast<std::streamsize>(kSniffBytes));
        head.resize(static_cast<std::size_t>(in.gcount()));
        size = std::filesystem::file_size(upload.file);
      }
      // A file from an external link holder: the issued kind by content, within the size cap.
      if (external) {
        const std::string problem = domain::external_upload_problem(target.second, head, size);
        if (!problem.empty()) {
          // Being over the cap gives 413; any other refusal gives 415.
          const auto status =
              size > domain::kExternalUploadMaxBytes ? Status::payload_too_large : Status::unsupported_media_type;
          throw ApiError(status, "invalid_mime_type", problem);
        }
      }
      const auto kind = sniff_kind(head);
      // A thumbnail must sniff as JPEG, PNG or WebP whatever its declared type; outside uploads
      // were judged above instead.
      if (!external && kind != FileKind::jpeg && kind != FileKind::png && kind != FileKind::webp) {
        throw ApiError(Status::unsupported_media_type, "invalid_mime_type", kThumbnailNotImage);
      }
    }
    const ObjectInfo object = store_.put(target.first, target.second, upload);
    // Key is "bucket/path", e.g. "drawings/p1/a.pdf".
    return json_answer(request, json::object{{"Id", object.id}, {"Key", target.first + "/" + target.second}});
  }

  http::Response create_upload_url(const http::Request& request, const api::Caller& caller,
                                   const std::pair<std::string, std::string>& target) {
    const auto& [bucket, name] = target;
    ObjectStore::require_bucket(bucket);
    require_valid_path(name);
    const bool upsert = header_says_upsert(request);
    // Write permission is checked now, when the URL is issued; the upload itself then rests on the
    // token.
    require_object_write(caller, name, upsert);
    // Refused early when the object exists and no replace was asked for; put refuses it again if
    // the object appears before the upload.
    if (!upsert && store_.find(bucket, name)) {
      throw ApiError(Status::conflict, "Duplicate", "The resource already exists");
    }
    // The requesting user's id goes into the token as owner, so the stored object is theirs
    // whoever sends the bytes.
    const std::string token =
        signer_.sign(Grant::upload, {bucket, name, upsert, caller.user_id}, now_unix() + kSignedUploadSeconds);
    // The URL is relative, and its path is not percent-encoded.
    return json_answer(request, json::object{{"url", "/object/upload/sign/" + bucket + "/" + name + "?token=" + token},
                                             {"token", token}});
  }

  http::Response download(const http::Request& request, const api::Caller& caller,
                          const std::pair<std::string, std::string>& target) {
    return send_file(request, readable(caller, target.first, target.second));
  }

  http::Response signed_download(const http::Request& request, const std::pair<std::string, std::string>& target) {
    const auto query = api::parse_query(request.target());
    const auto token = api::query_value(query, "token");
    // There is no caller check: a valid download token for this exact bucket and path is the whole
    // grant.
    const auto grant =
        token ? signer_.verify(*token, Grant::download, target.first, target.second, now_unix()) : std::nullopt;
    if (!grant) throw ApiError(Status::bad_request, "InvalidSignature", "The signed URL is invalid or has expired");
    auto object = store_.find(target.first, target.second);
    if (!object) throw ApiError(Status::not_found, "not_found", kNotFound);
    // A "download" query value names the saved file; if it is present but empty, the object's base
    // name is used.
    return send_file(request, *object, api::query_value(query, "download"));
  }

  http::Response send_file(const http::Request& request, const ObjectInfo& object,
                           const std::optional<std::string>& download_as = std::nullopt) {
    namespace beast_http = http::beast_http;
    beast_http::file_body::value_type body;
    boost::beast::error_code error;
    // A row whose file cannot be opened is answered like a missing object, with a warning logged.
    body.open(store_.file_of(object).c_str(), boost::beast::file_mode::scan, error);
    if (error) {
      spdlog::warn("[storage] object {} has a row but no readable file: {}", object.id, error.message());
      throw ApiError(Status::not_found, "not_found", kNotFound);
    }
    const auto size = body.size();
    beast_http::response<beast_http::file_body> response{Status::ok, request.version()};
    response.set(http::Field::content_type, object.content_type);
    response.set(http::Field::cache_control, object.cache_control);
    // The ETag combines id and size, e.g. "abc-1024" in quotes, so a replace under the same id
    // with another size changes it.
    response.set(http::Field::etag, "\"" + object.id + "-" + std::to_string(object.size) + "\"");
    response.set("X-Content-Type-Options", "nosniff");
    // Asked-for downloads, and types not shown inline, are sent as attachments.
    if (download_as || !shown_inline(object.content_type)) {
      response.set(http::Field::content_disposition,
                   attachment(download_as && !download_as->empty() ? *download_as : base_name(object.name)));
    }
    if (!shown_inline(object.content_type)) {
      response.set("Content-Security-Policy", "default-src 'none'; sandbox");
    }
    http::add_cors_headers(request, response.base());
    response.keep_alive(request.keep_alive());
    // HEAD copies every header onto an empty body and sets Content-Length to the file's size.
    if (request.method() == Verb::head) {
      beast_http::response<beast_http::empty_body> head{Status::ok, request.version()};
      head.base() = response.base();
      head.content_length(size);
      head.keep_alive(request.keep_alive());
      return head;
    }
    response.body() = std::move(body);
    response.prepare_payload();
    return response;
  }

  http::Response info(const http::Request& request, const api::Caller& caller,
                      const std::pair<std::string, std::string>& target) {
    const ObjectInfo object = readable(caller, target.first, target.second);
    // Info shows the full object path as the name.
    return json_answer(request, object_json(object, object.name));
  }

  std::string signed_path(const std::string& bucket, const std::string& name, std::int64_t seconds) const {
    const std::string token = signer_.sign(Grant::download, {bucket, name, false, {}}, now_unix() + seconds);
    // Not percent-encoded: the client library encodes the whole URL itself.
    return "/object/sign/" + bucket + "/" + name + "?token=" + token;
  }

  http::Response sign_one(const http::Request& request, const api::Caller& caller, const std::string& bucket,
                          const std::string& name) {
    const auto seconds = expires_in(api::parse_json_body(request));
    // readable is called only for its refusals. Expiry is parsed first, then a missing or
    // unreadable object gives 404 before anything is signed.
    readable(caller, bucket, name);
    return json_answer(request, json::object{{"signedURL", signed_path(bucket, name, seconds)}});
  }

  http::Response sign_many(const http::Request& request, const api::Caller& caller, const std::string& bucket) {
    ObjectStore::require_bucket(bucket);
    const auto body = api::parse_json_body(request);
    const auto seconds = expires_in(body);
    json::array answers;
    // Cached per first segment: the first path of a project decides access for all its other paths
    // in the call.
    std::map<std::string, Access, std::less<>> projects;  // one access check per project folder
    for (const auto& name : text_list(body, "paths")) {
      json::object answer{{"path", name}};
      bool found = false;
      // An invalid path is not a 400 here; its entry just gets the not-found answer.
      if (!object_path_problem(name)) {
        const std::string project{first_segment(name)};
        auto known = projects.find(project);
        if (known == projects.end()) known = projects.emplace(project, access(caller, name)).first;
        found = known->second != Access::none && store_.find(bucket, name).has_value();
      }
      if (found) {
        answer["error"] = nullptr;
        answer["signedURL"] = signed_path(bucket, name, seconds);
      } else {
        // Missing and unreadable objects get the same message, so an entry reveals neither.
        answer["error"] = "Either the object does not exist or you do not have access to it";
        answer["signedURL"] = nullptr;
      }
      answers.push_back(std::move(answer));
    }
    return json_answer(request, answers);
  }

  http::Response remove_many(const http::Request& request, const api::Caller& caller, const std::string& bucket) {
    return remove(request, caller, bucket, text_list(api::parse_json_body(request), "prefixes"));
  }

  http::Response remove_one(const http::Request& request, const api::Caller& caller,
                            const std::pair<std::string, std::string>& target) {
    return remove(request, caller, target.first, {target.second});
  }

  // All or nothing: one path the caller may not change refuses the whole call.
  http::Response remove(const http::Request& request, const api::Caller& caller, const std::string& bucket,
                        const std::vector<std::string>& names) {
    ObjectStore::require_bucket(bucket);
    std::set<std::string> projects;
    for (const auto& name : names) {
      // All paths are validated first, then write access is checked once per project folder, so
      // nothing is removed unless every path passes.
      require_valid_path(name);
      projects.emplace(first_segment(name));
    }
    for (const auto& project : projects) require_write(caller, project);
    require_removable(caller, names);
    json::array removed;
    // Only objects that existed are returned.
    for (const auto& object : store_.remove(bucket, names)) removed.push_back(object_json(object, object.name));
    return json_answer(request, removed);
  }

  http::Response list(const http::Request& request, const api::Caller& caller, std::string_view bucket_text) {
    const std::string bucket{bucket_text};
    ObjectStore::require_bucket(bucket);
    const auto body = api::parse_json_body(request);
    std::string prefix = api::text_member(body, "prefix");
    if (const auto problem = prefix_problem(prefix)) throw ApiError(Status::bad_request, "InvalidKey", *problem);
    // "p1/" and "p1" list the same folder.
    if (prefix.ends_with('/')) prefix.pop_back();
    const std::string search = api::text_member(body, "search");
    const auto number = [&](std::string_view member, std::int64_t fallback) {
      const auto* value = body.is_object() ? body.as_object().if_contains(member) : nullptr;
      return value && value->is_int64() ? value->as_int64() : fallback;
    };
    // limit falls back to 100 and is clamped to 0 through 1000, and a negative offset counts as 0.
    // Non-integer values use the fallbacks.
    const auto limit = std::clamp<std::int64_t>(number("limit", 100), 0, kMaxListLimit);
    const auto offset = std::max<std::int64_t>(number("offset", 0), 0);
    std::string sort_column = "name";
    bool descending = false;
    if (const auto* sort = body.is_object() ? body.as_object().if_contains("sortBy") : nullptr;
        sort && sort->is_object()) {
      sort_column = api::text_member(*sort, "column");
      descending = api::text_member(*sort, "order") == "desc";
      // An empty column keeps name order; last_accessed_at is accepted and sorts like updated_at.
      if (sort_column.empty()) sort_column = "name";
      if (sort_column != "name" && sort_column != "created_at" && sort_column != "updated_at" &&
          sort_column != "last_accessed_at") {
        throw ApiError(Status::bad_request, "InvalidRequest", "sortBy.column must be name, created_at or updated_at");
      }
    }
    // Like row-level security: what the caller may not read is simply not listed.
    if (prefix.empty() ? caller.role != api::Role::service : access(caller, prefix) == Access::none) {
      return json_answer(request, json::array{});
    }

    struct Entry {
      std::string name;
      const ObjectInfo* object;  // null for a folder
    };
    const std::string folder = prefix.empty() ? std::string{} : prefix + "/";
    const auto objects = store_.with_prefix(bucket, folder);
    std::vector<Entry> entries;
    std::set<std::string> folders;
    const auto matches = [&](std::string_view name) {
      // Search is a case-insensitive match on the start of each entry's name, so "pl" matches
      // "Plan.pdf"; an empty search matches everything.
      if (name.size() < search.size()) return false;
      for (std::size_t i = 0; i < search.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(search[i]))) {
          return false;
        }
      }
      return true;
    };
    // Only direct children become entries. With prefix "p1", objects "p1/a.pdf", "p1/sub/b.pdf"
    // and "p1/sub/c.pdf" give the object "a.pdf" and the folder "sub" once.
    for (const auto& object : objects) {
      const std::string_view below = std::string_view{object.name}.substr(folder.size());
      const auto slash = below.find('/');
      const std::string name{below.substr(0, slash)};
      if (!matches(name)) continue;
      if (slash == std::string_view::npos) {
        entries.push_back({name, &object});
      } else if (folders.insert(name).second) {
        entries.push_back({name, nullptr});
      }
    }
    const auto key = [&](const Entry& entry) -> std::string {
      // Folders have no times, so under a date sort their key is empty: they come first in
      // ascending order and last in descending order.
      if (sort_column == "name" || !entry.object) return sort_column == "name" ? entry.name : std::string{};
      return sort_column == "created_at" ? entry.object->created_at : entry.object->updated_at;
    };
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
      const auto ka = key(a), kb = key(b);
      if (ka != kb) return descending ? ka > kb : ka < kb;
      // Equal keys fall back to ascending name, whatever order was asked for.
      return a.name < b.name;
    });
    json::array answer;
    // offset skips entries in sorted order, then at most limit are returned.
    for (auto i = static_cast<std::size_t>(offset);
         i < entries.size() && answer.size() < static_cast<std::size_t>(limit); ++i) {
      const auto& entry = entries[i];
      answer.push_back(entry.object ? object_json(*entry.object, entry.name) : folder_json(entry.name));
    }
    return json_answer(request, answer);
  }

  // The service holds references, so the context, store and signer must outlive it and the routes
  // that share it.
  const api::ServiceContext& context_;
  const ObjectStore& store_;
  const UrlSigner& signer_;
};

}  // namespace

StorageRoutes storage_routes(const api::ServiceContext& context, const ObjectStore& store, const UrlSigner& signer,
                             std::size_t max_upload_bytes) {
  // A multipart form around a file of the largest size still fits.
  constexpr std::size_t kFormSlack = 64 * 1024;
  // One service instance is shared by the handler and every upload callback through the
  // shared_ptr.
  auto service = std::make_shared<StorageService>(context, store, signer);
  // The route's fixed cap is the configured upload size plus 64 KiB of form slack; body_limit may
  // narrow it per request.
  http::Router::StreamingRoute uploads{
      .prefix = kStoragePrefix,
      .takes = [](const http::Request& header) { return StorageService::is_upload(header); },
      .admit = [service](http::Request& header) { return service->admit_upload(header); },
      .handle = [service](
                    http::Request&& header,
                    const std::filesystem::path& body) { return service->handle_upload(std::move(header), body); },
      .max_body_bytes = max_upload_bytes + kFormSlack,
      .body_limit = [service](const http::Request& header) { return service->upload_body_limit(header); }};
  // This first member handles the requests under the prefix that the upload route does not take.
  return {[service](http::Request&& request) { return service->handle(std::move(request)); }, std::move(uploads)};
}

}  // namespace veridraft::storage
