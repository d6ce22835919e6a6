#include "overlay/ui/resources.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTranslator>

// Note: the resources live in a static library, from which the linker takes
// only what something refers to: this reference keeps them in.
static void keep_resources() {
  static const bool once = [] {
    Q_INIT_RESOURCE(orvalune);
    return true;
  }();
  (void)once;
}

namespace orv {

QString resource_text(const QString& path) {
  keep_resources();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.readAll());
}

QTranslator* install_translation(const QLocale& locale) {
  keep_resources();
  auto* t = new QTranslator(QCoreApplication::instance());
  // Tries orvalune_ko_KR, then orvalune_ko, and so on, for each of the
  // locale's languages in order.
  if (!t->load(locale, QStringLiteral("orvalune"), QStringLiteral("_"), QStringLiteral(":/i18n")) ||
      !QCoreApplication::installTranslator(t)) {
    delete t;
    return nullptr;
  }
  return t;
}

}  // namespace orv
