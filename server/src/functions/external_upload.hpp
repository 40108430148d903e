#pragma once

#include "api/service_context.hpp"
#include "http/types.hpp"
#include "storage/signed_urls.hpp"

namespace veridraft::functions {

// The "external-upload" function: someone holding an answering link (scope "respond", issue or
// submittal, not answered yet) asks to upload one file of a declared type ({ token, contentType }).
// The answer is { path, token, signedUrl }: a fresh object path in the target's own folder and a
// signed upload URL for that path alone, recorded for the link so that only
// external_attach_issue_photo / external_attach_submittal through the same link can attach it.
// The storage service checks the bytes on arrival (the declared kind, at most
// kExternalUploadMaxBytes). Any invalid token is refused with one message. Throws api::ApiError;
// thread-safe.
http::Response external_upload(const api::ServiceContext& context, const storage::UrlSigner& signer,
                               const http::Request& request);

}  // namespace veridraft::functions
