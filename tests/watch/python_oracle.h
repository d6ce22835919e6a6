#pragma once
// Runs tests/watch/json_oracle.py (python3's json module) on files of documents,
// one document per line.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace orv::testing {

inline bool python3_available() {
#ifdef _WIN32
  // Note: the oracle checks the native build. Asking a Windows shell (under Wine,
  // a cmd that may outlive the test and hold its output open) is not worth it.
  return false;
#else
  return std::system("python3 -c pass >/dev/null 2>&1") == 0;
#endif
}

inline std::string join_lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

inline std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t nl; (nl = s.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(s.substr(at, nl - at));
  return lines;
}

// The oracle's output lines for `args` ("redump IN OUT" with IN written from
// `input`, or "generate SEED N OUT"); an assertion fails when python3 does.
inline std::vector<std::string> run_oracle(const std::string& mode, const std::string& args,
                                           const std::vector<std::string>& input = {}) {
  TempDir dir;
  std::string in = dir.file("in.txt"), out = dir.file("out.txt");
  write_all(in, join_lines(input));
  std::string cmd = "python3 '" ORV_JSON_ORACLE "' " + mode + " " + args;
  if (mode == "redump") cmd += " '" + in + "'";
  cmd += " '" + out + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return split_lines(read_all(out));
}

}  // namespace orv::testing
