#pragma once

#include <memory>

#include "api/service_context.hpp"
#include "http/router.hpp"
#include "storage/object_store.hpp"
#include "storage/signed_urls.hpp"

namespace veridraft::storage {

inline constexpr const char* kStoragePrefix = "/storage/v1";

struct StorageRoutes {
  // /storage/v1/object/…: download, remove, list, signed download and upload URLs.
  http::Router::Handler api;
  // Uploads (POST/PUT of an object, raw or multipart, and PUT to a signed upload URL): the caller
  // and its right to write are checked on the header, before any of the body is read, and the body
  // goes to disk, never to memory.
  http::Router::StreamingRoute uploads;
};

// Objects live under "<project id>/…": active members read, owners and editors write. Errors come
// as {statusCode, error, message}. `max_upload_bytes` bounds one upload's body (file and form).
StorageRoutes storage_routes(const api::ServiceContext& context, const ObjectStore& store, const UrlSigner& signer,
                             std::size_t max_upload_bytes);

}  // namespace veridraft::storage
