// The owner of a connection on Windows: the owning process the TCP table names
// (under Wine: as far as Wine's table tells it), and the names of processes
// looked up by id.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tests/support/loopback_sockets.h"
#include "tests/support/winsock_started.h"
#include "watch/connection_owner.h"

namespace {

using orv::testing::connect_pair;
using orv::testing::LoopbackPair;

// This test program's image name, as the owner text must show it.
std::string own_image_name() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string full(path, n);
  return full.substr(full.find_last_of("\\/") + 1);
}

// A process started here that waits until the end of the scope.
class WaitingProcess {
 public:
  WaitingProcess() {
    wchar_t line[] = L"cmd.exe /c ping -n 60 127.0.0.1";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    started_ = CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                              nullptr, &si, &pi_);
  }
  ~WaitingProcess() {
    if (!started_) return;
    TerminateProcess(pi_.hProcess, 0);
    WaitForSingleObject(pi_.hProcess, 10000);
    CloseHandle(pi_.hThread);
    CloseHandle(pi_.hProcess);
  }
  WaitingProcess(const WaitingProcess&) = delete;
  WaitingProcess& operator=(const WaitingProcess&) = delete;

  bool started() const { return started_; }
  DWORD pid() const { return pi_.dwProcessId; }

 private:
  PROCESS_INFORMATION pi_{};
  bool started_ = false;
};

// Under Wine (8.0) a socket's Unix descriptor stays with the wineserver until
// the program does I/O through it, and the table names the owner of only those
// sockets whose descriptor a Windows process holds: pid 0 for the rest.
bool under_wine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

TEST(ConnectionOwnerWindows, TableNamesThisProgramAsTheHolder) {
  std::unique_ptr<orv::ConnectionLister> lister = orv::make_connection_lister();
  ASSERT_NE(lister, nullptr);
  LoopbackPair p = connect_pair(AF_INET, "127.0.0.1", AF_INET, "127.0.0.1");
  // I/O through the client's socket, so Wine, too, can tell who holds it.
  char byte = 'x';
  ASSERT_EQ(send(p.client.get(), &byte, 1, 0), 1);
  ASSERT_EQ(recv(p.server.get(), &byte, 1, 0), 1);
  orv::SocketHolder client, server;
  int listed = 0;
  ASSERT_TRUE(lister->list([&](const orv::ConnectionEntry& e) {
    if (!e.established || e.address != "127.0.0.1") return;
    if (e.port == p.listen_port) {
      client = e.holder;
      ++listed;
    } else if (e.port == p.client_port) {
      server = e.holder;
      ++listed;
    }
  }));
  ASSERT_EQ(listed, 2) << "both ends";
  EXPECT_EQ(client.pid, GetCurrentProcessId());
  EXPECT_EQ(orv::ConnectionOwners().owner_of("127.0.0.1", p.listen_port, client), own_image_name());
  if (under_wine()) {
    std::printf("not shown under Wine: the owning process of an accepted socket (pid %u)\n",
                static_cast<unsigned>(server.pid));
  } else {
    EXPECT_EQ(server.pid, GetCurrentProcessId()) << "the accepted end";
  }
}

TEST(ConnectionOwnerWindows, NamesTheProcessOfAnId) {
  WaitingProcess other;
  ASSERT_TRUE(other.started());
  // Process ids are multiples of 4 far below this one.
  constexpr DWORD NO_SUCH_PID = 0x7FFFFFFC;
  const struct {
    const char* name;
    DWORD pid;
    std::string want;
  } cases[] = {
      {"this program", GetCurrentProcessId(), own_image_name()},
      {"another process of this user", other.pid(), "cmd.exe"},
      {"no such process", NO_SUCH_PID, "pid " + std::to_string(NO_SUCH_PID)},
      {"no process told", 0, ""},
  };
  for (const auto& c : cases) {
    orv::SocketHolder holder;
    holder.pid = c.pid;
    orv::OwnerHint hint;
    EXPECT_EQ(orv::look_up_owner(holder, hint), c.want) << c.name;
  }
}

}  // namespace
