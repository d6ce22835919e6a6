// Naming the owner of a finding on Linux, with this machine's processes and
// 500 more started here, each holding sockets: the socket looked up is held by
// the last of them (the highest process id, listed last in /proc), and all are
// of the socket's user, so a walk looks into every one of them and finds it
// last. Wall time, and the CPU time of all the walk's threads.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "watch/connection_owner.h"

namespace {

constexpr int PROCESSES = 500;
constexpr int SOCKETS_EACH = 4;

// PROCESSES sleeping children, each holding SOCKETS_EACH sockets of its own,
// killed at the end of the scope. `last` is the last socket of the last child,
// `first_of_last` its first.
class SleepingHolders {
 public:
  SleepingHolders() {
    for (int p = 0; p < PROCESSES; ++p) {
      std::vector<int> fds;
      for (int s = 0; s < SOCKETS_EACH; ++s) fds.push_back(socket(AF_INET6, SOCK_STREAM, 0));
      struct stat st {};
      if (fstat(fds.front(), &st) == 0) first_of_last.inode = st.st_ino;
      if (fstat(fds.back(), &st) == 0) last.inode = st.st_ino;
      first_of_last.uid = last.uid = getuid();
      const pid_t pid = fork();
      if (pid == 0) {
        // Gone with the benchmark, also should it be killed.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (;;) pause();
      }
      if (pid > 0) pids_.push_back(pid);
      for (int fd : fds) close(fd);
    }
  }
  ~SleepingHolders() {
    for (pid_t pid : pids_) kill(pid, SIGKILL);
    for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
  }
  SleepingHolders(const SleepingHolders&) = delete;
  SleepingHolders& operator=(const SleepingHolders&) = delete;

  bool complete() const {
    return pids_.size() == PROCESSES && last.inode != 0 && first_of_last.inode != 0;
  }

  orv::SocketHolder last;
  orv::SocketHolder first_of_last;  // another socket of the process holding `last`

 private:
  std::vector<pid_t> pids_;
};

// Started by the first benchmark that needs them, stopped when the program
// ends; nullptr (and the benchmark skipped) when they could not all start.
const SleepingHolders* holders(benchmark::State& state) {
  static SleepingHolders h;
  if (h.complete()) return &h;
  state.SkipWithError("could not start the holders");
  return nullptr;
}

// The first look-up of a finding: a walk over every process.
void BM_OwnerLookup(benchmark::State& state) {
  const SleepingHolders* h = holders(state);
  if (!h) return;
  std::string owner;
  for (auto _ : state) {
    orv::ConnectionOwners owners;
    owner = owners.owner_of("2001:db8::1", 443, h->last);
    benchmark::DoNotOptimize(owner);
  }
  if (owner.empty()) state.SkipWithError("the holder was not found");
  state.counters["processes"] = PROCESSES;
}
BENCHMARK(BM_OwnerLookup)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The same connection a finding again, as one steady connection is every
// second: the place it was found last is checked first.
void BM_OwnerLookupAgain(benchmark::State& state) {
  const SleepingHolders* h = holders(state);
  if (!h) return;
  orv::ConnectionOwners owners;
  std::string owner = owners.owner_of("2001:db8::1", 443, h->last);
  for (auto _ : state) {
    owner = owners.owner_of("2001:db8::1", 443, h->last);
    benchmark::DoNotOptimize(owner);
  }
  if (owner.empty()) state.SkipWithError("the holder was not found");
}
BENCHMARK(BM_OwnerLookupAgain)->Name("BM_OwnerLookup/again")->Unit(benchmark::kMicrosecond);

// Another connection of a program that held a finding before, each at an
// address not asked for yet: its process is looked into before all others.
void BM_OwnerLookupSameProgram(benchmark::State& state) {
  const SleepingHolders* h = holders(state);
  if (!h) return;
  orv::ConnectionOwners owners;
  std::string owner = owners.owner_of("2001:db8::1", 443, h->last);
  uint64_t n = 0;
  for (auto _ : state) {
    owner = owners.owner_of("2001:db8:1::" + std::to_string(++n), 443, h->first_of_last);
    benchmark::DoNotOptimize(owner);
  }
  if (owner.empty()) state.SkipWithError("the holder was not found");
}
BENCHMARK(BM_OwnerLookupSameProgram)
    ->Name("BM_OwnerLookup/same_program")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
