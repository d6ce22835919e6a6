#pragma once
// Where the program keeps its two files. Settled once at start, before the Qt
// application exists, and never changed during the run.

#include <optional>
#include <string>

#include "core/file_system.h"

namespace orv {

struct DataPaths {
  std::string data_dir;
  std::string log_path;
  std::string ai_db_path;
  // "nothing is saved: <folder> cannot be written" when no place took the log,
  // naming the data folder wanted; empty otherwise.
  std::string notice;
  // No log was where the log goes before this start looked: the program has
  // not run with this data folder before (or remembers nothing, where no place
  // takes the log), so it says what it is and how to pause and end it.
  bool first_run = false;
};

// The folder "OrvaluneWatcher" under `program_data` ("." when unset), created with
// every missing parent. When it cannot be created (a file in the way included)
// or takes no log (another user's folder, or another user's log in a shared
// one), the working directory "." itself. When that takes no log either,
// nothing can be saved, and `notice` says so. Paths are UTF-8. `first_run` is
// learnt before the log is opened, which creates it.
// Note: whether a folder takes the log is learnt by opening the log for
// appending, creating it empty where it is missing: only trying shows it, and
// Windows' access rules (ACLs) are not to be judged from outside.
DataPaths resolve_data_paths(const std::optional<std::string>& program_data);

// Reads ProgramData from the environment and fixes the values below.
void settle_data_paths();

// Makes DATA_DIR again, with every missing parent, when it is gone (deleted
// while the program runs), so that the next log line or save lands in it again
// instead of being lost for the rest of the run. True when it was gone and is
// back; false when it was there, cannot be made, or nothing is settled.
bool remake_data_dir(FileSystem& fs = current_file_system());

// The values settled at start; empty before settle_data_paths().
extern std::string DATA_DIR;
extern std::string LOG_PATH;
extern std::string AI_DB_PATH;
// The settled paths' notice: empty, unless nothing can be saved.
extern std::string DATA_NOTICE;
// The settled paths' first_run: no log was there when the program started.
extern bool DATA_FIRST_RUN;

}  // namespace orv
