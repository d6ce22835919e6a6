#pragma once
// The append-only event log: "[YYYY-MM-DD HH:MM:SS] message" per line, UTF-8.

#include <ctime>
#include <string>

namespace orv {

// One log line for `msg` at local time `when`, every line feed (also one inside
// msg) written as `line_end`.
std::string format_log_line(const std::tm& when, const std::string& msg, const char* line_end);

// Appends a line to LOG_PATH (bounded: see FileSystem::append); where the data
// folder was deleted meanwhile, it is made again and the line goes in. Never
// fails toward the caller: a line that cannot be written is lost.
void log(const std::string& msg);

}  // namespace orv
