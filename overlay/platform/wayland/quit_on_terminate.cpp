#include "overlay/platform/wayland/quit_on_terminate.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace orv {

namespace {

// The handler's one way to the event loop: a byte written to this pair.
int wake[2] = {-1, -1};

void on_signal(int) {
  const char byte = 1;
  // A full socket has woken the loop already.
  [[maybe_unused]] const ssize_t written = ::write(wake[1], &byte, 1);
}

}  // namespace

void quit_on_terminate() {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, wake) != 0) return;
  auto* heard = new QSocketNotifier(wake[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(heard, &QSocketNotifier::activated, [] {
    char bytes[16];
    while (::read(wake[0], bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::quit();
  });
  struct sigaction action = {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  // Back to the default once heard: a program stuck on its way out still ends.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (const int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &action, nullptr);
}

}  // namespace orv
