#pragma once
// A watcher test whose ON/OFF popups are found, clicked and cleaned up the way
// the desktop would: at most one is expected to be open, and none outlives a test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <vector>

#include "overlay/ui/onoff_popup.h"
#include "tests/support/watcher_fixture.h"

namespace orv::testing {

inline std::vector<OnOffPopup*> popups() {
  std::vector<OnOffPopup*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<OnOffPopup*>(w)) out.push_back(p);
  return out;
}

// Deletes what closed popups left for deletion, as the event loop would.
inline void run_deferred_deletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class PopupTest : public WatcherTest {
 protected:
  PopupTest() { t0 = now_ms(); }
  ~PopupTest() override {
    for (OnOffPopup* p : popups()) p->close();
    run_deferred_deletes();
  }
  void at(int64_t ms) { clock.set_ms(t0 + ms); }
  OnOffPopup* only_popup() {
    auto all = popups();
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? nullptr : all.front();
  }
  void click(OnOffPopup* p) {
    p->btn->click();
    run_deferred_deletes();
  }
  int64_t t0 = 0;
};

}  // namespace orv::testing
