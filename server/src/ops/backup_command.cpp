#include "ops/backup_command.hpp"

#include <CLI/CLI.hpp>

#include <iostream>
#include <string_view>

#include "ops/backup.hpp"

namespace veridraft::ops {

bool is_backup_command(int argc, const char* const* argv) {
  if (argc < 2) return false;
  const std::string_view command{argv[1]};
  return command == "backup" || command == "restore";
}

int run_backup_command(int argc, const char* const* argv) {
  CLI::App cli{"veridraft-server backup | restore"};
  std::string data_dir = "data";
  std::string database;
  std::string folder;
  cli.add_option("--data", data_dir, "Data folder (database, files, keys)")->envname("VERIDRAFT_DATA");
  cli.add_option("--database", database, "sqlite:PATH or postgres://user:password@host:port/db")
      ->envname("VERIDRAFT_DATABASE");
  auto* backup = cli.add_subcommand("backup", "Copy the database, stored files and keys of a running server");
  backup->add_option("--to", folder, "New or empty folder for the backup")->required();
  auto* restore = cli.add_subcommand("restore", "Check a backup and bring it back into an empty data folder");
  restore->add_option("--from", folder, "Folder of a backup")->required();
  cli.require_subcommand(1);
  // --data and --database may also follow the command name.
  backup->fallthrough();
  restore->fallthrough();
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return cli.exit(error);
  }
  if (database.empty()) database = "sqlite:" + (std::filesystem::path{data_dir} / "veridraft.db").string();

  const BackupLog log = [](const std::string& line) { std::cout << line << std::endl; };
  try {
    const auto summary = backup->parsed() ? take_backup(database, data_dir, folder, log)
                                          : restore_backup(folder, database, data_dir, log);
    std::cout << (backup->parsed() ? "backup written to " : "restored from ") << folder << ": " << summary.database_kind
              << " database, " << summary.files << " files, " << summary.bytes << " bytes" << std::endl;
    return 0;
  } catch (const std::exception& error) {
    std::cerr << (backup->parsed() ? "backup failed: " : "restore failed: ") << error.what() << std::endl;
    return 1;
  }
}

}  // namespace veridraft::ops
