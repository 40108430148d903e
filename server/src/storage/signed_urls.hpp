#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veridraft::storage {

// What a signed URL lets its bearer do with one object.
enum class Grant { download, upload };

struct SignedObject {
  std::string bucket;
  std::string name;
  bool upsert = false;  // uploads only
  std::string owner;    // uploads: the user who asked for the URL
};

// Signs and checks the tokens of signed URLs: HS256 with a key derived from the server's
// secret (so they never pass as access tokens), carrying the grant, bucket, path and expiry.
// Tokens are bearer secrets: never stored or logged. Thread-safe.
class UrlSigner {
 public:
  explicit UrlSigner(std::string_view server_secret);

  std::string sign(Grant grant, const SignedObject& object, std::int64_t expires_at_unix) const;
  // The object the token grants, or nothing when the token is forged, expired, for another
  // grant, or for another bucket and path than the ones asked for.
  std::optional<SignedObject> verify(std::string_view token, Grant grant, std::string_view bucket,
                                     std::string_view name, std::int64_t now_unix) const;

 private:
  std::string key_;
};

}  // namespace veridraft::storage
