// A process killed (SIGKILL) at a random moment while it saves a large store
// over and over: after every kill the database file is one whole version that
// loads, never a torn one. The next process goes on from what the last left.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "tests/watch/store_fixture.h"
#include "watch/json_reader.h"

namespace orv {
namespace {

using testing::read_all;
using testing::StoreTest;

constexpr int KILLS = 200;
// Kills that must land between the temp file's creation and its rename, or the
// test proves little. On a loaded machine (or under the sanitizers) fewer of the
// random kills land there, so it goes on killing, up to MAX_KILLS, until they have.
constexpr int MIN_TORN = KILLS / 5;
constexpr int MAX_KILLS = 5 * KILLS;
// Records in the store: a file of some 200 KB.
constexpr int RECORDS = 1500;
// The saving process writes its file in pieces this small, so that writing
// takes most of a save and kills land between the temp file's creation and its
// rename rather than while the text is laid out in memory.
constexpr std::size_t PIECE = 256;

// The real file system, writing in PIECE-sized writes.
class PiecewiseFileSystem final : public FileSystem {
 public:
  bool exists(const std::string& path) override { return real().exists(path); }
  bool read_whole(const std::string& path, std::string* out, std::string* error) override {
    return real().read_whole(path, out, error);
  }
  bool make_directories(const std::string& dir) override { return real().make_directories(dir); }
  bool append(const std::string& path, const std::string& bytes) override {
    return real().append(path, bytes);
  }
  std::unique_ptr<LockedFile> open_locked(const std::string& path, std::string* error) override {
    auto f = real().open_locked(path, error);
    if (!f) return nullptr;
    return std::make_unique<File>(std::move(f));
  }
  bool rename_over(const std::string& from, const std::string& to, std::string* error) override {
    return real().rename_over(from, to, error);
  }

 private:
  class File final : public LockedFile {
   public:
    explicit File(std::unique_ptr<LockedFile> f) : f_(std::move(f)) {}
    bool write(const std::string& bytes, std::string* error) override {
      for (std::size_t at = 0; at < bytes.size(); at += PIECE)
        if (!f_->write(bytes.substr(at, PIECE), error)) return false;
      return true;
    }
    bool close(std::string* error) override { return f_->close(error); }

   private:
    std::unique_ptr<LockedFile> f_;
  };
  static FileSystem& real() { return real_file_system(); }
};
// The address the saving process sights before every save, so each version
// differs from the last: its "hits" counts the versions.
const char* const MARKER = "8.8.8.8";

int64_t marker_hits(const JsonObject& db) {
  const JsonValue* rec = db.find(MARKER);
  if (!rec || !rec->is_object()) return -1;
  const JsonValue* hits = rec->as_object().find("hits");
  return hits && hits->is_int() ? hits->as_int() : -1;
}

// Loads the store, then sights and saves until killed, with a byte on `saved`
// after every save.
[[noreturn]] void save_forever(const std::string& path, int saved) {
  PiecewiseFileSystem files;
  PatternBrain b(path, files);
  const char byte = 1;
  for (;;) {
    b.update(MARKER, 443);
    b.save();
    if (write(saved, &byte, 1) != 1) _exit(1);
  }
}

double seconds_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

TEST_F(StoreTest, KilledMidSaveLeavesAWholeVersion) {
  {
    auto b = brain_on();
    for (int i = 0; i < RECORDS - 1; ++i) b->update("9." + std::to_string(i) + ".0.1", 443);
    b->update(MARKER, 443);
    b->save();
  }
  const std::size_t size = read_all(db_path).size();
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> share(0.0, 1.0);
  int64_t last_hits = 1;
  int torn_temp = 0;  // kills that left a part-written temp file: kills mid-save
  int k = 0;
  for (; k < KILLS || (torn_temp < MIN_TORN && k < MAX_KILLS); ++k) {
    // Note: the child is forked without exec, so it must never return into the
    // test framework; it saves until it is killed.
    int saved[2];
    ASSERT_EQ(pipe(saved), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) save_forever(db_path, saved[1]);
    close(saved[1]);
    // Two saves give the time one takes (with the sanitizers on too); the kill
    // comes at a random point of the third.
    char byte = 0;
    ASSERT_EQ(read(saved[0], &byte, 1), 1) << "kill " << k << ": the saver did not save";
    const double first = seconds_now();
    ASSERT_EQ(read(saved[0], &byte, 1), 1) << "kill " << k << ": the saver did not save";
    const double cycle = seconds_now() - first;
    usleep(static_cast<useconds_t>(share(rng) * cycle * 1e6));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(saved[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "kill " << k;

    const std::string bytes = read_all(db_path);
    std::string error;
    std::optional<JsonValue> doc = parse_json(bytes, &error);
    ASSERT_TRUE(doc && doc->is_object()) << "kill " << k << ": " << error;
    ASSERT_EQ(doc->as_object().size(), static_cast<std::size_t>(RECORDS)) << "kill " << k;
    ASSERT_EQ(to_json(*doc), bytes) << "kill " << k;
    const int64_t hits = marker_hits(doc->as_object());
    ASSERT_GE(hits, last_hits) << "kill " << k << ": an older version came back";
    last_hits = hits;
    std::error_code ec;
    const auto tmp_size = std::filesystem::file_size(db_path + ".tmp", ec);
    if (!ec && tmp_size > 0 && tmp_size < size) ++torn_temp;
  }
  // The store loads as the program loads it, with every record.
  std::filesystem::remove(LOG_PATH);
  auto b = brain_on();
  EXPECT_EQ(b->size(), static_cast<std::size_t>(RECORDS));
  EXPECT_EQ(log_messages(), std::vector<std::string>{"WATCHER AI DB loaded (1500)"});
  EXPECT_GE(torn_temp, MIN_TORN);
  EXPECT_GT(last_hits, 1);
  std::printf("%d kills, %d of them with a part-written temp file, %lld versions saved\n", k,
              torn_temp, static_cast<long long>(last_hits));
}

}  // namespace
}  // namespace orv
