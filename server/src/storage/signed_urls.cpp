/*
 * Issues and checks the JWTs behind signed storage URLs, binding each token to one grant, one
 * bucket and path, and an expiry.
 */
#include "storage/signed_urls.hpp"

#include <boost/json.hpp>

#include "auth/jwt.hpp"
#include "crypto/tokens.hpp"

namespace veridraft::storage {
namespace {

// Distinct audiences keep a download token from passing as an upload token, and the reverse.
std::string_view audience(Grant grant) { return grant == Grant::download ? "storage-download" : "storage-upload"; }

}  // namespace

// The key is an HMAC of a fixed label under the server secret, so tokens are not signed with the
// secret itself.
UrlSigner::UrlSigner(std::string_view server_secret)
    : key_(crypto::hmac_sha256(server_secret, "veridraft storage signed urls v1")) {}

std::string UrlSigner::sign(Grant grant, const SignedObject& object, std::int64_t expires_at_unix) const {
  boost::json::object claims{
      {"aud", audience(grant)}, {"url", object.bucket + "/" + object.name}, {"exp", expires_at_unix}};
  // Only upload tokens carry upsert and the owner.
  if (grant == Grant::upload) {
    claims["upsert"] = object.upsert;
    claims["owner"] = object.owner;
  }
  return auth::sign_jwt(claims, key_);
}

std::optional<SignedObject> UrlSigner::verify(std::string_view token, Grant grant, std::string_view bucket,
                                              std::string_view name, std::int64_t now_unix) const {
  const auto check = auth::verify_jwt(token, key_, audience(grant), now_unix);
  if (!check.claims) return std::nullopt;
  const auto& claims = *check.claims;
  const auto* url = claims.if_contains("url");
  const std::string expected = std::string{bucket} + "/" + std::string{name};
  // The path must match exactly, byte for byte, so a token for "p1/a.pdf" does not open
  // "p1/b.pdf".
  if (!url || !url->is_string() || url->as_string() != expected) return std::nullopt;
  SignedObject object{std::string{bucket}, std::string{name}, false, {}};
  // A claim of the wrong type is ignored, leaving upsert false and owner empty.
  if (const auto* upsert = claims.if_contains("upsert"); upsert && upsert->is_bool()) object.upsert = upsert->as_bool();
  if (const auto* owner = claims.if_contains("owner"); owner && owner->is_string()) object.owner = owner->as_string();
  return object;
}

}  // namespace veridraft::storage
