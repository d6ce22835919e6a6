#pragma once
// The few file-system and environment calls the program makes, with one
// implementation per platform. Paths and values are UTF-8 everywhere; the
// Windows side converts to wide strings so non-ASCII folders work.

#include <optional>
#include <string>

namespace orv {

// The platform's line end: "\r\n" on Windows, "\n" elsewhere.
extern const char* const LINE_END;

// `dir` joined with `name` by the platform's directory separator.
std::string join_path(const std::string& dir, const std::string& name);

// Creates `dir` and every missing parent; true when it exists as a folder after.
bool make_directories(const std::string& dir);

// The value of an environment variable, or nothing when it is not set.
std::optional<std::string> environment_value(const char* name);

// Appends `bytes` to the file at `path`, creating it if missing, with a single
// write so that lines appended by two processes never interleave. False on any
// failure.
bool append_to_file(const std::string& path, const std::string& bytes);

}  // namespace orv
