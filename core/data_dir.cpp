#include "core/data_dir.h"

#include <filesystem>
#include <system_error>

#include "core/environment.h"

namespace orv {

std::string DATA_DIR;
std::string LOG_PATH;
std::string AI_DB_PATH;
std::string DATA_NOTICE;
bool DATA_FIRST_RUN = false;

namespace {

DataPaths paths_in(const std::string& dir) {
  return {dir, join_path(dir, "OrvaluneWatcher_log.txt"),
          join_path(dir, "OrvaluneWatcher_ai_db.json"), "", false};
}

// `dir` as a user finds it: absolute, so a tooltip does not say "./OrvaluneWatcher".
std::string shown(const std::string& dir) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(std::filesystem::u8path(dir), ec);
  return ec ? dir : p.lexically_normal().u8string();
}

}  // namespace

DataPaths resolve_data_paths(const std::optional<std::string>& program_data) {
  FileSystem& fs = current_file_system();
  const std::string wanted = join_path(program_data.value_or("."), "OrvaluneWatcher");
  DataPaths p = paths_in(wanted);
  if (fs.make_directories(wanted)) {
    p.first_run = !fs.exists(p.log_path);
    if (fs.append(p.log_path, "")) return p;
  }
  p = paths_in(".");
  p.first_run = !fs.exists(p.log_path);
  if (!fs.append(p.log_path, ""))
    p.notice = "nothing is saved: " + shown(wanted) + " cannot be written";
  return p;
}

void settle_data_paths() {
  DataPaths p = resolve_data_paths(environment_value("ProgramData"));
  DATA_DIR = p.data_dir;
  LOG_PATH = p.log_path;
  AI_DB_PATH = p.ai_db_path;
  DATA_NOTICE = p.notice;
  DATA_FIRST_RUN = p.first_run;
}

bool remake_data_dir(FileSystem& fs) {
  if (DATA_DIR.empty() || fs.exists(DATA_DIR)) return false;
  return fs.make_directories(DATA_DIR);
}

}  // namespace orv
