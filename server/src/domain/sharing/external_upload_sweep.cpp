/*
 * Frees uploads issued through external links that were never attached to an answer. One read
 * transaction collects up to `batch` stale candidates, oldest first, with their projects. Each
 * candidate is then deleted and its path queued in storage_removals in its own transaction. A
 * failure or a concurrent attach therefore affects only that one upload.
 */
#include "domain/sharing/external_upload_sweep.hpp"

#include <spdlog/spdlog.h>

#include <string>
#include <vector>

#include "clock/iso_time.hpp"

namespace veridraft::domain {
using db::Param;

std::size_t release_unattached_uploads(db::Database& database, std::chrono::seconds grace, std::size_t batch) {
  struct Waiting {
    std::string id;
    std::string path;
    std::string project_id;
  };
  // Cutoff for "stale"; the query uses strict less-than, so an upload created exactly at the
  // cutoff stays.
  const std::string before = clock::iso(std::chrono::system_clock::now() - grace);
  const auto waiting = database.transaction(
      [&](db::Connection& connection) {
        const auto found = connection.exec(
            "SELECT u.id, u.path, t.project_id FROM external_uploads u JOIN external_tokens t ON t.id = u.token_id "
            "WHERE u.attached_at IS NULL AND u.created_at < $1 ORDER BY u.created_at, u.id LIMIT $2",
            {Param::of(before), Param::of(static_cast<std::int64_t>(batch))});
        std::vector<Waiting> rows;
        for (std::size_t row = 0; row < found.rows.size(); ++row) {
          rows.push_back(
              {found.rows[row][0].value_or(""), found.rows[row][1].value_or(""), found.rows[row][2].value_or("")});
        }
        return rows;
      },
      false);
  std::size_t released = 0;
  for (const auto& upload : waiting) {
    released += database.transaction([&](db::Connection& connection) -> std::size_t {
      // An answer may have attached it since the read above: then the row stays and so does the file.
      const auto removed =
          connection.exec("DELETE FROM external_uploads WHERE id = $1 AND attached_at IS NULL", {Param::of(upload.id)});
      // The guarded delete found nothing, because the row was attached or already removed, so no
      // file removal is queued.
      if (removed.affected == 0) return 0;
      connection.exec(
          "INSERT INTO storage_removals (path, project_id, queued_at) VALUES ($1, $2, $3) ON CONFLICT (path) DO "
          "NOTHING",
          {Param::of(upload.path), Param::of(upload.project_id), Param::of(clock::now_iso())});
      return 1;
    });
  }
  if (released > 0) spdlog::info("[external-upload] released {} uploads never attached to an answer", released);
  return released;
}

}  // namespace veridraft::domain
