#pragma once

namespace veridraft::ops {

// True when the arguments ask for an operator command ("backup" or "restore") instead of serving.
bool is_backup_command(int argc, const char* const* argv);

// Runs "veridraft-server backup --to DIR" or "veridraft-server restore --from DIR"; returns the
// process exit code. Both read --data and --database as the server does (flags or environment).
int run_backup_command(int argc, const char* const* argv);

}  // namespace veridraft::ops
