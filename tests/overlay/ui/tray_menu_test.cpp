// The tray's menu: what each entry does, its texts following the watcher, the
// windows it opens, the way out, the first run's note, and the translation.
#include "overlay/ui/tray_menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLocale>
#include <QTextBrowser>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>
#include <QUrl>
#include <filesystem>

#include "core/data_dir.h"
#include "overlay/ui/about_window.h"
#include "overlay/ui/findings_window.h"
#include "overlay/ui/first_run.h"
#include "overlay/ui/resources.h"
#include "overlay/ui/shared_timer.h"
#include "overlay/ui/tray_icon.h"
#include "tests/support/popup_fixture.h"
#include "tests/support/scripted_lister.h"
#include "tests/support/temp_dir.h"

namespace orv::testing {

// Takes the URLs the program asks the desktop to open.
class OpenedUrls : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls.append(url); }
};

namespace {

class TrayMenuTest : public PopupTest {
 protected:
  TrayMenuTest() {
    saved_log_path_ = LOG_PATH;
    LOG_PATH = dir.file("log.txt");
    w.lister = &lister;
    for (SharedTimer* t : {w.timer, w.mouse_timer, w.scan_timer}) t->stop();
  }
  ~TrayMenuTest() override {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (qobject_cast<AboutWindow*>(top) || qobject_cast<FindingsWindow*>(top)) top->close();
    run_deferred_deletes();
    LOG_PATH = saved_log_path_;
  }
  std::string log() const { return read_text(LOG_PATH); }
  // Seven connections to one address: an alert by burst in one scan.
  void alert_scan() {
    w.brain.db = {};
    lister.table = std::vector<ScriptedConnection>(7, {"8.8.4.4", 443});
    w.scan();
  }
  // Runs `body` inside the application's event loop (after a quit, only the
  // application's own exec runs again); its exit code: 0 where something
  // quit the application, else 1 once the loop has had `ms` to settle.
  int exec_with(const std::function<void()>& body, int ms = 50) {
    QObject scope;
    QTimer::singleShot(0, &scope, [&] {
      body();
      QTimer::singleShot(ms, &scope, [] { QCoreApplication::exit(1); });
    });
    return QCoreApplication::exec();
  }

  TempDir dir;
  ScriptedLister lister;
  TrayMenu menu{w};

 private:
  std::string saved_log_path_;
};

TEST_F(TrayMenuTest, SwitchEntryFlipsTheSwitchAndSaysWhatItWillDo) {
  EXPECT_EQ(menu.switch_action->text(), "Switch off");
  menu.switch_action->trigger();
  EXPECT_FALSE(w.visible_on);
  EXPECT_EQ(menu.switch_action->text(), "Switch on");
  EXPECT_FALSE(menu.patrol_action->isEnabled()) << "the patrol does nothing while off";
  menu.switch_action->trigger();
  EXPECT_TRUE(w.visible_on);
  EXPECT_EQ(menu.switch_action->text(), "Switch off");
  EXPECT_TRUE(menu.patrol_action->isEnabled());
  // The popup's switch is the same switch: the menu follows it.
  w.show_onoff_menu();
  click(only_popup());
  EXPECT_EQ(menu.switch_action->text(), "Switch on");
}

TEST_F(TrayMenuTest, SwitchEntryWaitsWhileAPopupShowsTheState) {
  w.show_onoff_menu();
  menu.switch_action->trigger();
  EXPECT_TRUE(w.visible_on) << "the open popup still says ON";
  only_popup()->close();
  run_deferred_deletes();
  menu.switch_action->trigger();
  EXPECT_FALSE(w.visible_on);
}

TEST_F(TrayMenuTest, PatrolEntryIsTheChordsToggleWithItsLogLines) {
  EXPECT_EQ(menu.patrol_action->text(), "Patrol on");
  menu.patrol_action->trigger();
  EXPECT_TRUE(w.patrol_forced);
  EXPECT_EQ(menu.patrol_action->text(), "Patrol off");
  w.toggle_patrol();  // Ctrl+Alt+P: the menu follows
  EXPECT_EQ(menu.patrol_action->text(), "Patrol on");
  menu.patrol_action->trigger();
  menu.patrol_action->trigger();
  const std::string l = log();
  ASSERT_EQ(std::count(l.begin(), l.end(), '\n'), 4) << l;
  EXPECT_NE(l.find("] PATROL FORCED ON\n"), std::string::npos) << l;
  EXPECT_NE(l.find("] PATROL FORCED OFF\n"), std::string::npos) << l;
  EXPECT_FALSE(w.patrol_forced);
}

TEST_F(TrayMenuTest, FindingsEntryIsGreyedUntilAFindingAndListsTheLastTen) {
  EXPECT_FALSE(menu.findings_action->isEnabled());
  lister.table = {{"10.0.0.1", 443}};  // private: no finding
  w.scan();
  EXPECT_FALSE(menu.findings_action->isEnabled());
  alert_scan();
  ASSERT_TRUE(menu.findings_action->isEnabled());

  menu.findings_action->trigger();
  ASSERT_TRUE(menu.findings_window);
  QTreeWidget* table = menu.findings_window->table;
  ASSERT_EQ(table->topLevelItemCount(), 1);
  QTreeWidgetItem* row = table->topLevelItem(0);
  EXPECT_EQ(row->text(FindingsWindow::LEVEL), "ALERT");
  EXPECT_EQ(row->text(FindingsWindow::ADDRESS), "8.8.4.4:443");
  EXPECT_EQ(QDateTime::fromString(row->text(FindingsWindow::TIME), "yyyy-MM-dd HH:mm:ss")
                .secsTo(QDateTime::currentDateTime()),
            0);
  EXPECT_TRUE(table->isColumnHidden(FindingsWindow::PROGRAM)) << "no finding names its program";

  // Kept up to date while open; the newest first, ten at most; the program
  // shown once one is known.
  for (int i = 0; i < 12; ++i) {
    w.recent.add({QDateTime::currentDateTime(), false, QString("2001:db8::%1").arg(i), 8443,
                  i == 11 ? QString("firefox") : QString()});
    emit w.finding_added();
  }
  ASSERT_EQ(table->topLevelItemCount(), RecentFindings::KEPT);
  EXPECT_EQ(table->topLevelItem(0)->text(FindingsWindow::ADDRESS), "[2001:db8::11]:8443");
  EXPECT_EQ(table->topLevelItem(0)->text(FindingsWindow::LEVEL), "WARN");
  EXPECT_EQ(table->topLevelItem(0)->text(FindingsWindow::PROGRAM), "firefox");
  EXPECT_FALSE(table->isColumnHidden(FindingsWindow::PROGRAM));
  EXPECT_EQ(table->topLevelItem(9)->text(FindingsWindow::ADDRESS), "[2001:db8::2]:8443");

  // A second click finds the window already open.
  FindingsWindow* open = menu.findings_window;
  menu.findings_action->trigger();
  EXPECT_EQ(menu.findings_window, open);
}

TEST_F(TrayMenuTest, TooltipNamesTheLastFindingWhileWarnOrAlert) {
  TrayIcon tray(w);
  alert_scan();
  EXPECT_EQ(tray.icon.toolTip(), "ORVALUNE WATCHER: alert, ON\nlast: 8.8.4.4:443");
  w.recent.add({QDateTime::currentDateTime(), true, "203.0.113.7", 443, "firefox (user bob)"});
  emit w.finding_added();
  EXPECT_EQ(tray.icon.toolTip(),
            "ORVALUNE WATCHER: alert, ON\nlast: 203.0.113.7:443, firefox (user bob)");
  w.apply(false);
  EXPECT_EQ(tray.icon.toolTip(),
            "ORVALUNE WATCHER: alert, OFF\nlast: 203.0.113.7:443, firefox (user bob)");
  w.apply(true);
  clock.advance(Watcher::STATE_HOLD_ALERT_SEC + 1);
  lister.table.clear();
  w.scan();  // quiet, once the hold is over
  EXPECT_EQ(tray.icon.toolTip(), "ORVALUNE WATCHER: guard, ON");
}

TEST_F(TrayMenuTest, OpenDataFolderAsksTheDesktopForTheFolder) {
  OpenedUrls opened;
  QDesktopServices::setUrlHandler("file", &opened, "open");
  menu.folder_action->trigger();
  QDesktopServices::unsetUrlHandler("file");
  ASSERT_EQ(opened.urls.size(), 1);
  EXPECT_EQ(opened.urls.front().toLocalFile(),
            QDir(QString::fromStdString(DATA_DIR)).absolutePath());
  EXPECT_TRUE(QDir(opened.urls.front().toLocalFile()).exists());
}

TEST_F(TrayMenuTest, AboutSaysVersionColoursKeysFolderLicenceAndNotices) {
  menu.about_action->trigger();
  ASSERT_TRUE(menu.about_window);
  const QString text = menu.about_window->text->toPlainText();
  for (const QString& part :
       {QString("ORVALUNE WATCHER 1.0.0"), QString("Blue (guard)"), QString("Yellow (warn)"),
        QString("Orange (alert)"), QString("Esc"), QString("Ctrl+Alt+P"),
        QString("Right-click the orb"),
        QDir::toNativeSeparators(QDir(QString::fromStdString(DATA_DIR)).absolutePath()),
        QString("MIT License"), QString("Permission is hereby granted")})
    EXPECT_TRUE(text.contains(part)) << part.toStdString();
  const QString notices = resource_text(":/THIRD-PARTY-NOTICES").trimmed();
  ASSERT_FALSE(notices.isEmpty());
  EXPECT_TRUE(text.contains(notices));
}

// The program's only ordinary windows, and quit-on-last-window-closed is on.
TEST_F(TrayMenuTest, ClosingItsWindowsLeavesTheProgramRunning) {
  alert_scan();
  EXPECT_EQ(exec_with([&] {
              menu.about_action->trigger();
              menu.findings_action->trigger();
              menu.about_window->close();
              menu.findings_window->close();
            }),
            1);
  run_deferred_deletes();
  EXPECT_FALSE(menu.about_window);
  EXPECT_FALSE(menu.findings_window);
}

TEST_F(TrayMenuTest, QuitLogsAndEndsTheEventLoopWithZero) {
  EXPECT_EQ(exec_with([&] { menu.quit_action->trigger(); }), 0);
  const std::string l = log();
  EXPECT_NE(l.find("] EXIT from tray menu\n"), std::string::npos) << l;
}

TEST_F(TrayMenuTest, SpeaksKoreanWhereTheSystemDoes) {
  EXPECT_EQ(install_translation(QLocale(QLocale::English, QLocale::UnitedStates)), nullptr);
  QTranslator* ko = install_translation(QLocale(QLocale::Korean, QLocale::SouthKorea));
  ASSERT_NE(ko, nullptr);
  TrayMenu korean(w);
  const FirstRunNote note = first_run_note(true);
  const QString about = AboutWindow::html();
  QCoreApplication::removeTranslator(ko);
  delete ko;
  EXPECT_EQ(korean.switch_action->text(), QString::fromUtf8("끄기"));
  EXPECT_EQ(korean.quit_action->text(), QString::fromUtf8("종료"));
  EXPECT_EQ(note.title, QString::fromUtf8("ORVALUNE WATCHER 실행 중"));
  EXPECT_TRUE(about.contains(QString::fromUtf8("색의 의미")));
  // The companion's own lines are not translated.
  w.toggle_patrol();
  EXPECT_EQ(w.say_text, QString::fromUtf8("<b>순찰 모드</b> ON"));
  EXPECT_EQ(TrayMenu(w).switch_action->text(), "Switch off");
}

TEST_F(TrayMenuTest, FirstRunNoteIsABubbleWhereThereIsNoTray) {
  const FirstRunNote note = first_run_note(false);
  EXPECT_EQ(note.body.count('\n'), 1) << "two lines";
  EXPECT_TRUE(note.body.contains("Esc"));
  EXPECT_FALSE(note.body.contains("icon")) << "no tray to point at";
  EXPECT_TRUE(first_run_note(true).body.contains("Quit"));
  tell_first_run(w, nullptr, 0);
  exec_with([] {});
  EXPECT_TRUE(w.say_text.contains(note.title)) << w.say_text.toStdString();
  EXPECT_TRUE(w.say_text.contains("<br>Right-click it to switch it off; Esc ends it."))
      << w.say_text.toStdString();
  EXPECT_GT(w.say_until, now_ms());
  // Said once: nothing says it again.
  w.say_text.clear();
  exec_with([] {});
  EXPECT_TRUE(w.say_text.isEmpty());
}

}  // namespace
}  // namespace orv::testing

#include "tray_menu_test.moc"
