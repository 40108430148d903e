#pragma once

#include "api/service_context.hpp"
#include "functions/kma_weather.hpp"
#include "http/router.hpp"
#include "storage/object_store.hpp"
#include "storage/signed_urls.hpp"

namespace veridraft::functions {

// The handler for /functions/v1/<name>: "error-ingest" (anonymous allowed, size- and
// rate-capped, at most `error_reports_per_day` events kept per client address and day, link tokens
// removed before storing), "send-welcome-email" (once per user) and "upload-scan" (the gate
// between an upload and a sheet's file), "external-upload" (anonymous: a file for an external
// response link, rate-capped per client address) and "kma-weather" (the site's weather,
// kma_weather.hpp; at most 30 calls a minute per user).
http::Router::Handler function_routes(const api::ServiceContext& context, const storage::ObjectStore& store,
                                      const storage::UrlSigner& signer, std::size_t error_reports_per_day = 500,
                                      KmaSettings kma = {});

}  // namespace veridraft::functions
