#include "overlay/ui/findings_window.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "overlay/ui/watcher.h"

namespace orv {

FindingsWindow::FindingsWindow(Watcher& watcher)
    : QWidget(nullptr), table(new QTreeWidget(this)), watcher_(watcher) {
  setAttribute(Qt::WA_DeleteOnClose);
  // Note: closing the program's only ordinary window must not end it.
  setAttribute(Qt::WA_QuitOnClose, false);
  table->setRootIsDecorated(false);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setHeaderLabels({tr("Time"), tr("Level"), tr("Address"), tr("Program")});
  table->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table);
  connect(&watcher_, &Watcher::finding_added, this, &FindingsWindow::_fill);
  _fill();
  resize(560, 320);
}

void FindingsWindow::_fill() {
  const RecentFindings& recent = watcher_.recent;
  setWindowTitle(tr("Recent findings (%n)", nullptr, static_cast<int>(recent.list().size())));
  table->clear();
  for (const RecentFinding& f : recent.list()) {
    auto* row = new QTreeWidgetItem(table);
    row->setText(TIME, f.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // The log's own words, in any language.
    row->setText(LEVEL, f.alert ? QStringLiteral("ALERT") : QStringLiteral("WARN"));
    row->setText(ADDRESS, endpoint_text(f.address, f.port));
    row->setText(PROGRAM, f.owner);
  }
  table->setColumnHidden(PROGRAM, !recent.any_owner());
}

}  // namespace orv
