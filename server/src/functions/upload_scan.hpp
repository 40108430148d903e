#pragma once

#include "api/caller.hpp"
#include "api/service_context.hpp"
#include "http/types.hpp"
#include "storage/object_store.hpp"
#include "storage/signed_urls.hpp"

namespace veridraft::functions {

// The "upload-scan" gate for sheet files. `authorize` checks that the caller may upload to the
// sheet's project and that real_path is the sheet version's path, and answers a signed upload
// URL into a quarantine folder no member can read. `promote` checks the quarantined bytes (PDF,
// JPEG, PNG, WebP, IFC or DXF, by content), moves them to the real path and marks the sheet
// "clean"; any other content is deleted and refused. A new upload never lands on a sheet that
// already has its file. With `overwrite` true the same two steps replace the stored file of an
// unlocked, clean PDF sheet, and promote accepts only a PDF (a refusal keeps the old file).
// Throws api::ApiError; thread-safe.
class UploadScan {
 public:
  UploadScan(const api::ServiceContext& context, const storage::ObjectStore& store, const storage::UrlSigner& signer)
      : context_(context), store_(store), signer_(signer) {}

  http::Response handle(const http::Request& request, const api::Caller& caller) const;

 private:
  const api::ServiceContext& context_;
  const storage::ObjectStore& store_;
  const storage::UrlSigner& signer_;
};

}  // namespace veridraft::functions
