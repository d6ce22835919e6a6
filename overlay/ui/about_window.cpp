#include "overlay/ui/about_window.h"

#include <QDir>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "core/data_dir.h"
#include "overlay/ui/resources.h"

namespace orv {

namespace {

QString item(const QString& text) { return "<li>" + text.toHtmlEscaped() + "</li>"; }

QString heading(const QString& text) { return "<h3>" + text.toHtmlEscaped() + "</h3>"; }

QString as_is(const QString& text) { return "<pre>" + text.toHtmlEscaped() + "</pre>"; }

}  // namespace

QString AboutWindow::html() {
  QString h = "<h2>ORVALUNE WATCHER " QT_STRINGIFY(ORV_VERSION) "</h2>";
  h += "<p>" +
       tr("A companion that watches this machine's internet connections. It only observes; "
          "it never blocks anything.")
           .toHtmlEscaped() +
       "</p>";
  h += heading(tr("What the colours mean")) + "<ul>";
  h += item(tr("Blue (guard): nothing to report."));
  h +=
      item(tr("Yellow (warn), with a pulsing ring: an address has collected 6 points. Held for at "
              "least 6 seconds."));
  h += item(
      tr("Orange (alert), with a pulsing ring: an address has collected 9.5 points, or was seen "
         "7 times within 10 seconds. Held for at least 10 seconds."));
  h += "</ul>" + heading(tr("Keys")) + "<ul>";
  h += item(tr("Esc, pressed anywhere, ends the program."));
  h += item(tr("Ctrl+Alt+P, pressed anywhere, forces the patrol on or off."));
  h +=
      item(tr("Right-click the orb to switch it off or on; while it is off, right-click where "
              "it was, or use the tray icon."));
  h += "</ul>" + heading(tr("Data folder"));
  h += "<p>" +
       QDir::toNativeSeparators(QDir(QString::fromStdString(DATA_DIR)).absolutePath())
           .toHtmlEscaped() +
       "</p>";
  h += heading(tr("Licence")) + "<p>" + tr("MIT licence:").toHtmlEscaped() + "</p>" +
       as_is(resource_text(":/LICENSE"));
  h += heading(tr("Third-party notices")) + as_is(resource_text(":/THIRD-PARTY-NOTICES"));
  return h;
}

AboutWindow::AboutWindow() : QWidget(nullptr), text(new QTextBrowser(this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  // Note: quit-on-last-window-closed is on, and this is the program's only
  // ordinary window: closing it must not end the program.
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle(tr("About ORVALUNE WATCHER"));
  text->setHtml(html());
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  resize(560, 520);
}

}  // namespace orv
