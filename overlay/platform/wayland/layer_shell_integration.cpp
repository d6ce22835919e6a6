#include "overlay/platform/wayland/layer_shell_integration.h"

#include <QWindow>
#include <memory>

#include <QtWaylandClient/private/qwaylandshellintegration_p.h>
#include <QtWaylandClient/private/qwaylandshellintegrationfactory_p.h>
#include <QtWaylandClient/private/qwaylandshellintegrationplugin_p.h>
#include <QtWaylandClient/private/qwaylandwindow_p.h>

namespace orv {

namespace {

const char LAYER_PROPERTY[] = "_orv_layer_surface";

using QtWaylandClient::QWaylandDisplay;
using QtWaylandClient::QWaylandShellIntegration;
using QtWaylandClient::QWaylandShellIntegrationFactory;
using QtWaylandClient::QWaylandShellSurface;
using QtWaylandClient::QWaylandWindow;

class LayerShellIntegration final : public QWaylandShellIntegration {
 public:
  bool initialize(QWaylandDisplay* display) override {
    QWaylandShellIntegration::initialize(display);
    // Each made and initialised by Qt's factory, as Qt makes the one it uses.
    xdg_.reset(QWaylandShellIntegrationFactory::create(QStringLiteral("xdg-shell"), display));
    layer_.reset(QWaylandShellIntegrationFactory::create(QStringLiteral("layer-shell"), display));
    return xdg_ && layer_;
  }

  QWaylandShellSurface* createShellSurface(QWaylandWindow* window) override {
    return (window->window()->property(LAYER_PROPERTY).toBool() ? layer_ : xdg_)
        ->createShellSurface(window);
  }

  void* nativeResourceForWindow(const QByteArray& resource, QWindow* window) override {
    return xdg_->nativeResourceForWindow(resource, window);
  }

 private:
  std::unique_ptr<QWaylandShellIntegration> xdg_, layer_;
};

}  // namespace

void mark_layer_window(QWindow& window) { window.setProperty(LAYER_PROPERTY, true); }

class LayerShellIntegrationPlugin final : public QtWaylandClient::QWaylandShellIntegrationPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QWaylandShellIntegrationFactoryInterface_iid FILE
                    "layer_shell_integration.json")

 public:
  QWaylandShellIntegration* create(const QString&, const QStringList&) override {
    return new LayerShellIntegration;
  }
};

}  // namespace orv

#include "layer_shell_integration.moc"
