/*
 * Test helper that opens a database on a unique file path and runs all migrations before any test
 * touches it. Copying is deleted, so exactly one object owns and later deletes the folder.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "db/database.hpp"
#include "db/migrations.hpp"
#include "schema/catalog.hpp"

namespace veridraft::test {

// A migrated SQLite database in a fresh folder, removed with the object.
struct TempDatabase {
  std::filesystem::path folder;
  std::unique_ptr<db::Database> database;

  TempDatabase() {
    // The process id separates concurrent test processes and the counter separates objects within
    // one process, e.g. vd-test-4242-0 and then vd-test-4242-1.
    folder = std::filesystem::temp_directory_path() /
             ("vd-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    std::filesystem::create_directories(folder);
    database =
        std::make_unique<db::Database>("sqlite:" + (folder / "test.db").string(), 2, schema::unique_constraint_name);
    db::migrate(*database);
  }
  ~TempDatabase() {
    // The database is closed before the folder is deleted, so no open handle still holds the file.
    database.reset();
    // Removal errors are swallowed through the error_code overload so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  TempDatabase(const TempDatabase&) = delete;
  TempDatabase& operator=(const TempDatabase&) = delete;

 private:
  // The function-local static starts at zero on first use and is shared by every TempDatabase in
  // the process.
  static int& counter() {
    static int value = 0;
    return value;
  }
};

}  // namespace veridraft::test
