#include "overlay/platform/wayland/gnome_press_pass.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QObject>
#include <algorithm>
#include <vector>

#include "overlay/platform/wayland/gnome_extension.h"

namespace orv {

namespace {

class BusPressPass final : public QObject, public GnomePressPass {
 public:
  BusPressPass() : bus_(QDBusConnection::sessionBus()) {
    watch_.setConnection(bus_);
    watch_.addWatchedService(GNOME_EXTENSION_SERVICE);
    connect(&watch_, &QDBusServiceWatcher::serviceRegistered, this, &BusPressPass::tell);
  }

  void pass(uint32_t window, bool through) override {
    const auto at = std::find(passed_.begin(), passed_.end(), window);
    if (through == (at != passed_.end())) return;
    if (through)
      passed_.push_back(window);
    else
      passed_.erase(at);
    tell();
  }

  void drop(uint32_t window) override { pass(window, false); }

 private:
  // The whole list, so that a message lost or a shell loaded anew leaves no
  // stale state behind.
  void tell() {
    QDBusArgument windows;
    windows.beginArray(qMetaTypeId<uint>());
    for (uint32_t w : passed_) windows << static_cast<uint>(w);
    windows.endArray();
    QDBusMessage call = gnome_extension_call("PassPresses");
    call << QVariant::fromValue(windows);
    bus_.send(call);
  }

  QDBusConnection bus_;
  QDBusServiceWatcher watch_;
  std::vector<uint32_t> passed_;
};

std::weak_ptr<GnomePressPass>& instance() {
  static std::weak_ptr<GnomePressPass> one;
  return one;
}

}  // namespace

std::shared_ptr<GnomePressPass> GnomePressPass::shared() {
  if (std::shared_ptr<GnomePressPass> p = instance().lock()) return p;
  if (!gnome_session()) return nullptr;
  auto p = std::make_shared<BusPressPass>();
  instance() = p;
  return p;
}

}  // namespace orv
