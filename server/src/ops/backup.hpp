#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace veridraft::ops {

// What a backup or restore did, for the operator's summary line.
struct BackupSummary {
  std::string database_kind;  // "sqlite" or "postgres"
  std::size_t files = 0;
  std::uint64_t bytes = 0;
};

// Progress lines for the operator (one per step).
using BackupLog = std::function<void(const std::string&)>;

// Takes a consistent copy of a running server's data into `target`, which must not exist or be
// empty: the database at one moment (SQLite's online backup, or pg_dump of an exported snapshot),
// every stored file the copied rows name, and the key file. Files are written to a sibling
// ".partial" folder that is renamed at the end, so an interrupted backup never looks complete.
// Throws std::runtime_error with the operator's message.
BackupSummary take_backup(const std::string& database_url, const std::filesystem::path& data_dir,
                          const std::filesystem::path& target, const BackupLog& log);

// Checks a backup against its manifest (every size and SHA-256) and brings it back into an empty
// data folder (and, for PostgreSQL, into an empty database through pg_restore). Nothing is written
// before the whole backup has been checked. Throws std::runtime_error.
BackupSummary restore_backup(const std::filesystem::path& source, const std::string& database_url,
                             const std::filesystem::path& data_dir, const BackupLog& log);

}  // namespace veridraft::ops
