// The Windows file and environment calls, run as a Windows program (under Wine
// on Linux): wide names, UTF-8 at the interface, whole appended lines.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/environment.h"
#include "core/file_system.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

bool is_folder(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

FileSystem& files = real_file_system();

TEST(FileSystemWindows, NonAsciiNamesAreTheRealWideNames) {
  testing::TempDir tmp;
  const std::string dir = join_path(join_path(tmp.str(), "데이터 ü"), "하위☀");
  ASSERT_TRUE(files.make_directories(dir));
  ASSERT_TRUE(files.make_directories(dir)) << "an existing folder is fine";

  // Looked up by wide literals, not through the code under test: a narrow
  // (ANSI) call would have made "??? ?" or failed.
  const std::wstring wide_dir = tmp.path().wstring() + L"\\데이터 ü\\하위☀";
  EXPECT_TRUE(is_folder(wide_dir));

  const std::string log = join_path(dir, "로그.txt");
  ASSERT_TRUE(files.append(log, "첫 줄\r\n"));
  ASSERT_TRUE(files.append(log, "second\r\n"));
  EXPECT_EQ(testing::read_all(log), "첫 줄\r\nsecond\r\n");
  EXPECT_NE(GetFileAttributesW((wide_dir + L"\\로그.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(FileSystemWindows, FailuresAreReported) {
  testing::TempDir tmp;
  testing::write_all(tmp.file("plain-file"), "x");
  static const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"parent is a file", join_path(tmp.file("plain-file"), "x")},
      {"missing folder", join_path(tmp.file("missing"), "x")},
      {"not UTF-8", tmp.file("bad") + "\xff\xfe"},
      {"empty", ""},
  };
  for (const auto& c : cases) EXPECT_FALSE(files.append(c.path, "line\r\n")) << c.what;
  EXPECT_FALSE(files.make_directories(join_path(tmp.file("plain-file"), "sub")));
  EXPECT_FALSE(files.make_directories(tmp.file("bad") + "\xc3"));
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "missing"));
}

TEST(FileSystemWindows, EnvironmentValueIsUtf8) {
  ASSERT_EQ(_wputenv_s(L"ORV_TEST_VALUE", L"C:\\데이터 ü"), 0);
  EXPECT_EQ(environment_value("ORV_TEST_VALUE"), std::optional<std::string>("C:\\데이터 ü"));
  ASSERT_EQ(_wputenv_s(L"ORV_TEST_VALUE", L""), 0);  // removes it
  EXPECT_EQ(environment_value("ORV_TEST_VALUE"), std::nullopt);
}

// Every call opens its own handle, as a second process would, so threads show
// whether a line can be split by another writer's line.
TEST(FileSystemWindows, ConcurrentAppendsKeepLinesWhole) {
  testing::TempDir tmp;
  const std::string log = tmp.file("log.txt");
  constexpr int WRITERS = 4;
  constexpr int LINES = 300;
  auto line_of = [](int writer, int i) {
    // Lengths up to about 9 KB, beyond a page and a pipe buffer.
    return "w" + std::to_string(writer) + "-" + std::to_string(i) + " " +
           std::string(static_cast<size_t>((i * 37) % 9000), static_cast<char>('a' + writer)) +
           "\r\n";
  };
  std::vector<std::thread> writers;
  for (int w = 0; w < WRITERS; ++w)
    writers.emplace_back([&, w] {
      for (int i = 0; i < LINES; ++i) ASSERT_TRUE(files.append(log, line_of(w, i)));
    });
  for (auto& t : writers) t.join();

  std::map<std::string, int> expected;
  for (int w = 0; w < WRITERS; ++w)
    for (int i = 0; i < LINES; ++i) expected[line_of(w, i)]++;
  std::map<std::string, int> seen;
  const std::string all = testing::read_all(log);
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "unterminated tail at " << start;
    seen[all.substr(start, end + 2 - start)]++;
    start = end + 2;
  }
  EXPECT_TRUE(seen == expected) << "lines were split or lost: " << seen.size() << " distinct of "
                                << expected.size();
}

}  // namespace
}  // namespace orv
