#include "core/data_dir.h"

#include "core/environment.h"
#include "core/file_system.h"

namespace orv {

std::string DATA_DIR;
std::string LOG_PATH;
std::string AI_DB_PATH;

DataPaths resolve_data_paths(const std::optional<std::string>& program_data) {
  std::string dir = join_path(program_data.value_or("."), "OrvaluneWatcher");
  if (!current_file_system().make_directories(dir)) dir = ".";
  return {dir, join_path(dir, "OrvaluneWatcher_log.txt"),
          join_path(dir, "OrvaluneWatcher_ai_db.json")};
}

void settle_data_paths() {
  DataPaths p = resolve_data_paths(environment_value("ProgramData"));
  DATA_DIR = p.data_dir;
  LOG_PATH = p.log_path;
  AI_DB_PATH = p.ai_db_path;
}

}  // namespace orv
