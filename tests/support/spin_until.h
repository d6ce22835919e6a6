#pragma once
// Runs Qt's events until a condition holds, for tests of code that answers
// sockets and buses from the event loop: false after a generous while (an
// answer that never came), which the test then fails on. No timing is judged.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace orv::testing {

inline bool spin_until(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > 5000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace orv::testing
