/*
 * Writes and restores a backup folder holding a consistent database copy (SQLite online backup, or
 * pg_dump of an exported snapshot), every stored file that copy's rows name, the key and
 * client-version files, and a manifest of each file's size and SHA-256. take_backup works in a
 * ".partial" sibling folder under a removal hold. It starts again from a fresh snapshot when a
 * named file disappears, and renames the folder into place only after the manifest is written.
 * restore_backup checks every manifest entry's checksum before touching anything, refuses a data
 * folder that already holds data, then restores the database and copies the files back.
 */
#include "ops/backup.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <boost/json.hpp>

#include <array>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "clock/iso_time.hpp"
#include "crypto/tokens.hpp"
#include "db/database.hpp"
#include "ops/pg_tools.hpp"
#include "storage/blob_store.hpp"
#include "veridraft/version.hpp"

namespace veridraft::ops {
namespace fs = std::filesystem;
namespace json = boost::json;

namespace {

// These names make up the on-disk format. restore_backup matches the manifest's format and version
// against them and looks the database files up by these names.
constexpr const char* kFormat = "veridraft-backup";
constexpr int kFormatVersion = 1;
constexpr const char* kSqliteFile = "veridraft.db";
constexpr const char* kPgDumpFile = "database.pgdump";
constexpr const char* kManifestFile = "manifest.json";
// Data-folder files copied beside the database: the keys (tokens and signed links stay valid)
// and the operator's published client version.
constexpr std::array<const char*, 2> kDataFiles{"keys.json", "app-version.json"};
// A server of an older release, which does not honour the removal hold, may remove a file a copied
// row names between the snapshot and its copy; the backup then starts again from a newer snapshot.
constexpr int kAttempts = 3;

// One storage_objects row: the bucket folder and the file name under it.
struct StoredFile {
  std::string bucket;
  std::string key;
};

// One manifest entry. path stays empty from the copy helpers until the caller sets it.
struct CopiedFile {
  std::string path;  // relative to the backup folder, '/'-separated
  std::uint64_t size = 0;
  std::string sha256;
};

// Separates a vanished source file, which take_backup retries, from other I/O failures, which
// abort.
class MissingFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Lowercase hex, two digits per byte with the high nibble first; for example 0x3f gives "3f".
std::string hex(const unsigned char* bytes, std::size_t count) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
  return out;
}

// Closes the descriptor on scope exit, so every throw in the copy loop releases both files.
struct FileDescriptor {
  int fd = -1;
  explicit FileDescriptor(int value) : fd(value) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Streams `from` into a new file `to` (folders created), flushed to disk; returns its size and
// SHA-256. Throws MissingFile when `from` does not exist.
CopiedFile copy_with_digest(const fs::path& from, const fs::path& to, mode_t mode = 0644) {
  const FileDescriptor in{::open(from.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) {
    // ENOENT is singled out so that a file removed since the snapshot can be retried instead of
    // failing outright.
    if (errno == ENOENT) throw MissingFile(from.string());
    throw std::runtime_error("cannot read " + from.string());
  }
  fs::create_directories(to.parent_path());
  // O_EXCL makes the copy fail rather than overwrite a file that already exists at `to`.
  const FileDescriptor out{::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode)};
  if (out.fd < 0) throw std::runtime_error("cannot create " + to.string());
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  // 1 MiB chunks. The digest is taken over the bytes as read, so it describes exactly what was
  // written.
  std::vector<unsigned char> buffer(1 << 20);
  std::uint64_t size = 0;
  for (;;) {
    const ssize_t got = ::read(in.fd, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("cannot read " + from.string());
    }
    if (got == 0) break;
    crypto_hash_sha256_update(&state, buffer.data(), static_cast<unsigned long long>(got));
    // write may accept fewer bytes than asked, so the loop runs until the whole chunk is out.
    // EINTR retries, and a result of 0 or an error aborts.
    for (ssize_t written = 0; written < got;) {
      const ssize_t put = ::write(out.fd, buffer.data() + written, static_cast<std::size_t>(got - written));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) throw std::runtime_error("cannot write " + to.string() + " (is the disk full?)");
      written += put;
    }
    size += static_cast<std::uint64_t>(got);
  }
  // The copy is flushed to disk before its entry can reach the manifest.
  if (::fsync(out.fd) != 0) throw std::runtime_error("cannot flush " + to.string());
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256_final(&state, digest.data());
  return {"", size, hex(digest.data(), digest.size())};
}

// Size and SHA-256 of a file, streamed.
CopiedFile digest_of(const fs::path& file) {
  // Used for the fresh database copy and, in restore, for every file of the backup. A file that
  // cannot be opened is reported as missing from the backup.
  std::ifstream in{file, std::ios::binary};
  if (!in) throw std::runtime_error("the backup lacks " + file.string());
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  std::vector<char> buffer(1 << 20);
  std::uint64_t size = 0;
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = in.gcount();
    if (got <= 0) break;
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
                              static_cast<unsigned long long>(got));
    size += static_cast<std::uint64_t>(got);
  }
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256_final(&state, digest.data());
  return {"", size, hex(digest.data(), digest.size())};
}

// The URL's prefix chooses the engine. For SQLite, the path is what follows the 7 characters of
// "sqlite:".
bool is_sqlite(const std::string& url) { return url.starts_with("sqlite:"); }
bool is_postgres(const std::string& url) { return url.starts_with("postgres://") || url.starts_with("postgresql://"); }

void require_known(const std::string& url) {
  if (!is_sqlite(url) && !is_postgres(url)) {
    throw std::runtime_error("--database: expected sqlite:PATH or postgres://…");
  }
}

// Opens a database with the given flags and waits up to 10 s on a locked database. A failed open
// still closes any handle sqlite3 returned.
struct SqliteHandle {
  sqlite3* db = nullptr;
  SqliteHandle(const fs::path& path, int flags) {
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
      const std::string what = db ? sqlite3_errmsg(db) : "out of memory";
      sqlite3_close_v2(db);
      throw std::runtime_error("cannot open database " + path.string() + ": " + what);
    }
    sqlite3_busy_timeout(db, 10000);
  }
  SqliteHandle(const SqliteHandle&) = delete;
  SqliteHandle& operator=(const SqliteHandle&) = delete;
  ~SqliteHandle() { sqlite3_close_v2(db); }
};

// One consistent copy of a live SQLite database (the online backup reads it as of one moment while
// the server goes on writing), made self-contained (no WAL file beside it).
void snapshot_sqlite(const fs::path& source, const fs::path& copy) {
  if (!fs::exists(source)) throw std::runtime_error("no database at " + source.string());
  // The source is opened read-only, so taking the snapshot never writes to the live database.
  const SqliteHandle from{source, SQLITE_OPEN_READONLY};
  {
    // The destination and the backup object are scoped so the copy is finished and closed before
    // it is reopened to change its journal mode.
    const SqliteHandle to{copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE};
    const std::unique_ptr<sqlite3_backup, int (*)(sqlite3_backup*)> backup{
        sqlite3_backup_init(to.db, "main", from.db, "main"), sqlite3_backup_finish};
    if (!backup) throw std::runtime_error(std::string{"cannot start the database copy: "} + sqlite3_errmsg(to.db));
    int step = SQLITE_OK;
    // Step -1 copies every page in one call. While the source is busy or locked, the loop sleeps
    // 50 ms and tries again.
    while ((step = sqlite3_backup_step(backup.get(), -1)) == SQLITE_BUSY || step == SQLITE_LOCKED) {
      sqlite3_sleep(50);
    }
    if (step != SQLITE_DONE) throw std::runtime_error(std::string{"database copy failed: "} + sqlite3_errstr(step));
  }
  const SqliteHandle to{copy, SQLITE_OPEN_READWRITE};
  char* error = nullptr;
  // DELETE journal mode leaves the copy as a single file even if the live database used WAL.
  if (sqlite3_exec(to.db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string what = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("cannot finish the database copy: " + what);
  }
}

// Which file holds each object's bytes: its blob key, or for objects written before blob keys
// existed, its name.
constexpr const char* kStoredFilesSql =
    "SELECT bucket_id, COALESCE(NULLIF(blob, ''), name) FROM storage_objects ORDER BY bucket_id, name";

// Reads the file list from the snapshot copy, not the live database, so it names exactly the files
// the backed-up rows refer to. A NULL column becomes "", which safe_relative later refuses.
std::vector<StoredFile> stored_files_of_sqlite(const fs::path& database) {
  const SqliteHandle db{database, SQLITE_OPEN_READONLY};
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db.db, kStoredFilesSql, -1, &raw, nullptr) != SQLITE_OK) {
    throw std::runtime_error(std::string{"cannot list stored files: "} + sqlite3_errmsg(db.db));
  }
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement{raw, sqlite3_finalize};
  std::vector<StoredFile> files;
  int step = SQLITE_OK;
  while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
    const auto text = [&](int column) {
      const auto* value = sqlite3_column_text(raw, column);
      return value ? std::string{reinterpret_cast<const char*>(value)} : std::string{};
    };
    files.push_back({text(0), text(1)});
  }
  if (step != SQLITE_DONE) throw std::runtime_error(std::string{"cannot list stored files: "} + sqlite3_errmsg(db.db));
  return files;
}

// pg_dump of one exported snapshot, and the files the rows of that same snapshot name.
std::vector<StoredFile> snapshot_postgres(const std::string& url, const fs::path& dump) {
  // One connection is enough, since all the work runs in one transaction.
  db::Database database{url, 1};
  return database.transaction(
      [&](db::Connection& connection) {
        // Repeatable read keeps the file list and the exported snapshot on one view of the data.
        // pg_dump --snapshot then dumps that same view.
        connection.exec_script("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
        const auto snapshot = connection.exec("SELECT pg_export_snapshot() AS id");
        const auto rows = connection.exec(kStoredFilesSql);
        std::vector<StoredFile> files;
        // NULL columns become "", which safe_relative later refuses.
        for (const auto& row : rows.rows) files.push_back({row.at(0).value_or(""), row.at(1).value_or("")});
        const auto target = split_pg_password(url);
        // The snapshot lives as long as this transaction: pg_dump runs inside it.
        run_pg_tool("pg_dump",
                    {"--format=custom", "--no-owner", "--snapshot=" + snapshot.at(0, "id").value_or(""),
                     "--file=" + dump.string(), "--dbname=" + target.url_without_password},
                    target.password);
        return files;
      },
      false);
}

// Keys name files under the bucket folder; a key that would climb out of it is refused (a damaged
// or foreign database must not make the backup read or the restore write elsewhere).
bool safe_relative(const std::string& part) {
  // For example, "a/b" passes, while "", "/etc", "../x" and "a/./b" all fail.
  if (part.empty() || part.front() == '/') return false;
  const fs::path path{part};
  for (const auto& element : path) {
    if (element == ".." || element == ".") return false;
  }
  return true;
}

// Syncing the folder makes its new entries durable. A folder that cannot be opened is skipped
// without error.
void fsync_folder(const fs::path& folder) {
  const FileDescriptor fd{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (fd.fd >= 0) ::fsync(fd.fd);
}

// An existing path that is not a folder counts as not empty.
bool empty_or_missing(const fs::path& folder) {
  std::error_code error;
  if (!fs::exists(folder, error)) return true;
  return fs::is_directory(folder, error) && fs::is_empty(folder, error);
}

// Keeps the server from removing stored files while the backup runs (see BlobStore::removals_held);
// refreshed as files are copied, released when the backup ends however it ends.
class RemovalHold {
 public:
  // The hold file records this process id. It is written before any snapshot, so it covers the
  // whole backup, retries included.
  explicit RemovalHold(const fs::path& storage_root) : file_(storage::BlobStore::hold_file(storage_root)) {
    fs::create_directories(storage_root);
    std::ofstream out{file_};
    out << ::getpid() << "\n";
    if (!out.flush()) throw std::runtime_error("cannot write " + file_.string());
  }
  RemovalHold(const RemovalHold&) = delete;
  RemovalHold& operator=(const RemovalHold&) = delete;
  // Removing the file in the destructor releases the hold on success, on failure and when the
  // retries run out.
  ~RemovalHold() {
    std::error_code ignored;
    fs::remove(file_, ignored);
  }
  // Touching the modification time keeps the hold recent during a long copy. Errors are ignored.
  void refresh() const {
    std::error_code ignored;
    fs::last_write_time(file_, fs::file_time_type::clock::now(), ignored);
  }

 private:
  fs::path file_;
};

json::object manifest_entry(const CopiedFile& file) {
  return {{"path", file.path}, {"size", file.size}, {"sha256", file.sha256}};
}

}  // namespace

BackupSummary take_backup(const std::string& database_url, const fs::path& data_dir, const fs::path& target,
                          const BackupLog& log) {
  require_known(database_url);
  crypto::ensure_sodium();
  // Anything already in the target is refused. An empty folder is accepted and replaced at the
  // end.
  if (!empty_or_missing(target)) throw std::runtime_error("the backup folder " + target.string() + " is not empty");
  fs::path partial = target;
  partial += ".partial";

  const bool sqlite = is_sqlite(database_url);
  // The hold is taken once, before the first snapshot, and lasts through every attempt.
  const RemovalHold hold{data_dir / "storage"};
  for (int attempt = 1;; ++attempt) {
    // Each attempt starts from an empty partial folder, dropping whatever a failed attempt left
    // there.
    fs::remove_all(partial);
    fs::create_directories(partial);
    std::vector<CopiedFile> copied;
    try {
      const fs::path database_copy = partial / (sqlite ? kSqliteFile : kPgDumpFile);
      log(sqlite ? "copying the database (SQLite online backup)" : "dumping the database (pg_dump of one snapshot)");
      // For SQLite, the copy is made first and its file list is read from the copy. For
      // PostgreSQL, the dump and the list come from one transaction snapshot.
      const auto files =
          sqlite ? (snapshot_sqlite(database_url.substr(7), database_copy), stored_files_of_sqlite(database_copy))
                 : snapshot_postgres(database_url, database_copy);
      auto database_entry = digest_of(database_copy);
      database_entry.path = database_copy.filename().string();
      copied.push_back(database_entry);

      log("copying " + std::to_string(files.size()) + " stored files");
      for (const auto& file : files) {
        // Bucket and key are checked before use, since they are joined into a path under the
        // storage folder.
        if (!safe_relative(file.bucket) || !safe_relative(file.key)) {
          throw std::runtime_error("the database names an unsafe file path: " + file.bucket + "/" + file.key);
        }
        hold.refresh();
        const std::string relative = "storage/" + file.bucket + "/" + file.key;
        auto entry = copy_with_digest(data_dir / "storage" / file.bucket / file.key, partial / relative);
        entry.path = relative;
        copied.push_back(std::move(entry));
      }
      // Data files that do not exist are skipped. Those present are copied with mode 0600, as they
      // may hold keys.
      for (const char* name : kDataFiles) {
        if (!fs::exists(data_dir / name)) continue;
        auto entry = copy_with_digest(data_dir / name, partial / name, 0600);
        entry.path = name;
        copied.push_back(std::move(entry));
      }
    } catch (const MissingFile& missing) {
      if (attempt >= kAttempts) {
        fs::remove_all(partial);
        throw std::runtime_error("the database names a file that is missing from the data folder: " +
                                 std::string{missing.what()});
      }
      log("a stored file was removed during the copy; starting again from a newer snapshot");
      continue;
    } catch (...) {
      fs::remove_all(partial);
      throw;
    }

    json::array entries;
    // files and bytes count stored files only, not the database copy or the data files. For
    // example, stored files of 10 and 20 bytes give files 2 and bytes 30.
    BackupSummary summary{sqlite ? "sqlite" : "postgres", 0, 0};
    for (const auto& file : copied) {
      entries.push_back(manifest_entry(file));
      if (file.path.starts_with("storage/")) {
        ++summary.files;
        summary.bytes += file.size;
      }
    }
    const json::object manifest{{"format", kFormat},
                                {"version", kFormatVersion},
                                {"created_at", clock::now_iso()},
                                {"server_version", std::string{engine_version()}},
                                {"database", summary.database_kind},
                                {"files", std::move(entries)}};
    {
      std::ofstream out{partial / kManifestFile, std::ios::binary};
      out << json::serialize(manifest);
      if (!out.flush()) throw std::runtime_error("cannot write the backup manifest");
    }
    // The manifest and the folder entries are synced before the rename, so the folder that appears
    // under the target name is complete on disk.
    fsync_folder(partial);
    std::error_code ignored;
    // fs::remove takes away only an empty folder or a file, and empty_or_missing already found the
    // target empty or absent.
    fs::remove(target, ignored);  // an empty folder the operator made for it
    fs::rename(partial, target);
    // Syncing the parent folder makes the rename itself durable. A target with no parent part uses
    // the current folder.
    fsync_folder(target.parent_path().empty() ? fs::path{"."} : target.parent_path());
    return summary;
  }
}

BackupSummary restore_backup(const fs::path& source, const std::string& database_url, const fs::path& data_dir,
                             const BackupLog& log) {
  require_known(database_url);
  crypto::ensure_sodium();
  std::ifstream in{source / kManifestFile, std::ios::binary};
  if (!in) throw std::runtime_error(source.string() + " is not a Veridraft backup (no " + kManifestFile + ")");
  std::stringstream text;
  text << in.rdbuf();
  boost::system::error_code parse_error;
  const auto parsed = json::parse(text.str(), parse_error);
  const auto* manifest = parsed.if_object();
  // The manifest must be a JSON object whose format equals kFormat, with a files array and a
  // database kind.
  if (parse_error || !manifest || !manifest->contains("format") || manifest->at("format") != kFormat ||
      !manifest->contains("files") || !manifest->at("files").is_array() || !manifest->contains("database")) {
    throw std::runtime_error("the backup manifest is unreadable");
  }
  if (manifest->at("version") != kFormatVersion) {
    throw std::runtime_error("this backup was written in a format this server does not read");
  }
  const std::string kind{manifest->at("database").as_string()};
  // The backup's database kind must match the kind of the --database URL.
  if (kind != (is_sqlite(database_url) ? "sqlite" : "postgres")) {
    throw std::runtime_error("this backup holds a " + kind + " database; --database names another kind");
  }

  log("checking every file of the backup");
  std::vector<std::string> paths;
  BackupSummary summary{kind, 0, 0};
  for (const auto& item : manifest->at("files").as_array()) {
    const auto* entry = item.if_object();
    if (!entry || !entry->contains("path") || !entry->at("path").is_string()) {
      throw std::runtime_error("the backup manifest is unreadable");
    }
    const std::string path{entry->at("path").as_string()};
    if (!safe_relative(path)) throw std::runtime_error("the backup manifest names an unsafe path: " + path);
    // Each listed file is hashed and compared with its recorded size and SHA-256. Any mismatch
    // stops the restore before the data folder is touched.
    const auto actual = digest_of(source / path);
    const auto* size = entry->if_contains("size");
    const auto* sha = entry->if_contains("sha256");
    if (!size || !sha || !size->is_number() || size->to_number<std::uint64_t>() != actual.size || !sha->is_string() ||
        sha->as_string() != actual.sha256) {
      throw std::runtime_error("the backup is damaged: " + path + " does not match its recorded checksum");
    }
    if (path.starts_with("storage/")) {
      ++summary.files;
      summary.bytes += actual.size;
    }
    paths.push_back(path);
  }

  const fs::path sqlite_target = is_sqlite(database_url) ? fs::path{database_url.substr(7)} : fs::path{};
  // storage, keys.json or a SQLite file already present in the data folder means the folder is in
  // use.
  for (const char* taken : {"storage", "keys.json", kSqliteFile}) {
    if (fs::exists(data_dir / taken)) {
      throw std::runtime_error("the data folder " + data_dir.string() +
                               " already holds data; restore into an empty one");
    }
  }
  if (!sqlite_target.empty() && fs::exists(sqlite_target)) {
    throw std::runtime_error("a database already exists at " + sqlite_target.string());
  }

  fs::create_directories(data_dir);
  // pg_restore runs as a single transaction with --exit-on-error, so a failed restore leaves the
  // target database without partly restored data.
  if (kind == "postgres") {
    log("restoring the database (pg_restore)");
    const auto target = split_pg_password(database_url);
    run_pg_tool("pg_restore",
                {"--no-owner", "--exit-on-error", "--single-transaction", "--dbname=" + target.url_without_password,
                 (source / kPgDumpFile).string()},
                target.password);
  }
  log("copying " + std::to_string(summary.files) + " stored files");
  // Files are copied in manifest order. The dump is skipped because pg_restore already read it,
  // the SQLite file goes to the URL's path, and keys.json is written with mode 0600.
  for (const auto& path : paths) {
    if (path == kPgDumpFile) continue;
    const fs::path to = path == kSqliteFile ? sqlite_target : data_dir / path;
    const bool secret = path == "keys.json";
    // copy_with_digest opens with O_EXCL, so a file already at the destination fails the restore
    // instead of being overwritten.
    copy_with_digest(source / path, to, secret ? 0600 : 0644);
  }
  fsync_folder(data_dir);
  return summary;
}

}  // namespace veridraft::ops
