#pragma once

#include "api/service_context.hpp"
#include "http/types.hpp"
#include "storage/signed_urls.hpp"

namespace veridraft::functions {

// How long the file address of a shared sheet stays valid: a revoked link keeps working at most
// this long for someone who already opened it.
inline constexpr std::int64_t kSharedFileSeconds = 120;

// "share-sheet" {token}: the shared sheet of an active link, without a session: { projectName,
// sheetName, pageCount, fileType, signedUrl, markups } (published, live markups only). Throws
// api::ApiError 404 "유효하지 않거나 만료된 링크입니다" for a bad, revoked or expired token
// alike; never logs the token.
http::Response share_sheet(const api::ServiceContext& context, const storage::UrlSigner& signer,
                           const http::Request& request);

}  // namespace veridraft::functions
