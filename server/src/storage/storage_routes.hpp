#pragma once

#include <memory>

#include "api/service_context.hpp"
#include "http/router.hpp"
#include "storage/object_store.hpp"
#include "storage/signed_urls.hpp"

namespace veridraft::storage {

inline constexpr const char* kStoragePrefix = "/storage/v1";

// The handler for /storage/v1/object/…: upload (POST/PUT, raw or multipart), download, remove,
// list, signed download and upload URLs. Objects live under "<project id>/…": active members
// read, owners and editors write. Errors come as {statusCode, error, message}.
http::Router::Handler storage_routes(const api::ServiceContext& context, const ObjectStore& store,
                                     const UrlSigner& signer);

}  // namespace veridraft::storage
