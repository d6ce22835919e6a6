#pragma once
// Where the program keeps its two files. Settled once at start, before the Qt
// application exists, and never changed during the run.

#include <optional>
#include <string>

namespace orv {

struct DataPaths {
  std::string data_dir;
  std::string log_path;
  std::string ai_db_path;
};

// The folder "OrvaluneWatcher" under `program_data` ("." when unset), created with
// every missing parent. When it cannot be created (a file in the way included),
// the working directory "." itself. Paths are UTF-8.
DataPaths resolve_data_paths(const std::optional<std::string>& program_data);

// Reads ProgramData from the environment and fixes the three values below.
void settle_data_paths();

// The values settled at start; empty before settle_data_paths().
extern std::string DATA_DIR;
extern std::string LOG_PATH;
extern std::string AI_DB_PATH;

}  // namespace orv
