#pragma once

#include <boost/json/array.hpp>

#include <optional>
#include <string>

#include "db/connection.hpp"
#include "rpc/registry.hpp"

namespace veridraft::domain {

inline constexpr int kShareLinkDefaultHours = 168;
inline constexpr int kShareLinkMaxHours = 24 * 90;

// create_sheet_share_token(p_sheet_id, p_ttl_hours = 168) → { token }: owners and editors of the
// sheet's project only (shareSheets); the token is shown once and stored as its digest.
// revoke_sheet_share_token(p_id): the same roles; new opens stop at once.
void register_share_link_procedures(rpc::Registry& registry);

// One sheet as a share link shows it: published, not deleted markups only.
struct SharedSheet {
  std::string project_name;
  std::string sheet_name;
  std::int64_t page_count = 1;
  std::string file_type;     // "pdf" when the sheet has none
  std::string storage_path;  // in the bucket "drawings"
  boost::json::array markups;
};

// The sheet behind an active link (not revoked, not expired, sheet and file present), or nothing.
// The answer never says why a token opened nothing. Throws db::DbError.
std::optional<SharedSheet> open_shared_sheet(db::Connection& connection, const std::string& token);

}  // namespace veridraft::domain
