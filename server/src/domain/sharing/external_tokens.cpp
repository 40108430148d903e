/*
 * Resolves an anonymous link token to the link it stands for, and checks files uploaded through
 * such links. find_external_token hashes the token and looks it up among unrevoked, unexpired
 * rows. It then confirms that the link's target still exists in the link's project. The two upload
 * helpers form a pair: external_upload_extension picks the path extension when an upload is
 * issued, and external_upload_problem later checks the stored bytes against that extension.
 */
#include "domain/sharing/external_tokens.hpp"

#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"
#include "storage/content_sniffing.hpp"

namespace veridraft::domain {
using db::Param;

namespace {

// The table each target kind names.
std::string_view target_table(std::string_view kind) {
  // An unknown kind yields an empty name, which find_external_token turns into no link. Only these
  // three literal table names can reach the SQL it builds.
  if (kind == "issue") return "issues";
  if (kind == "rfi") return "rfis";
  if (kind == "submittal") return "submittal_items";
  return {};
}

}  // namespace

std::optional<ExternalToken> find_external_token(db::Connection& connection, std::string_view token, bool lock) {
  // Empty tokens and tokens over 200 characters are refused before any hashing or query.
  if (token.empty() || token.size() > 200) return std::nullopt;
  std::string sql =
      "SELECT id, target_kind, target_id, project_id, scope, email, responded_at FROM external_tokens "
      "WHERE token_digest = $1 AND revoked_at IS NULL AND expires_at > $2";
  // Only PostgreSQL gets row locking; other dialects run the same query unlocked.
  if (lock && connection.dialect() == db::Dialect::postgres) sql += " FOR UPDATE";
  // Only the SHA-256 digest is compared, so the raw token never reaches the database.
  const auto found = connection.exec(sql, {Param::of(crypto::sha256_hex(token)), Param::of(clock::now_iso())});
  if (found.empty()) return std::nullopt;
  const auto& row = found.rows[0];
  ExternalToken link{row[0].value_or(""), row[1].value_or(""), row[2].value_or(""), row[3].value_or(""),
                     row[4].value_or(""), row[5].value_or(""), row[6].has_value()};
  const auto table = target_table(link.target_kind);
  if (table.empty() || (link.scope != "respond" && link.scope != "view")) return std::nullopt;
  // The target must belong to the token's own project, so a link whose target was deleted or moved
  // opens nothing.
  const auto target = connection.exec("SELECT 1 FROM " + std::string{table} + " WHERE id = $1 AND project_id = $2",
                                      {Param::of(link.target_id), Param::of(link.project_id)});
  if (target.empty()) return std::nullopt;
  return link;
}

std::string external_upload_extension(std::string_view target_kind, std::string_view content_type) {
  if (content_type == "image/png") return "png";
  if (content_type == "image/jpeg") return "jpg";
  if (content_type == "image/webp") return "webp";
  // PDFs are accepted only for submittals: ("issue", "application/pdf") gives empty.
  if (content_type == "application/pdf" && target_kind == "submittal") return "pdf";
  return {};
}

std::string external_upload_problem(std::string_view path, std::string_view head, std::uint64_t size) {
  if (size > kExternalUploadMaxBytes) return std::string{kExternalUploadTooLarge};
  const auto dot = path.rfind('.');
  // Takes the text after the last dot, so "a/b.tar.png" gives "png". A path without a dot gives
  // empty, which matches no kind.
  const std::string_view extension = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
  const auto kind = storage::sniff_kind(head);
  const bool matches = (extension == "pdf" && kind == storage::FileKind::pdf) ||
                       (extension == "png" && kind == storage::FileKind::png) ||
                       (extension == "jpg" && kind == storage::FileKind::jpeg) ||
                       (extension == "webp" && kind == storage::FileKind::webp);
  // Size is checked first, so an oversized file gets the size message whatever its content.
  return matches ? std::string{} : "파일 내용이 선택한 형식과 다릅니다.";
}

}  // namespace veridraft::domain
