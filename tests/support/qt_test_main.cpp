// main() for the tests that need Qt's application object: Qt's offscreen platform unless the test
// names another, a QApplication (a QGuiApplication where the test is built without Widgets,
// ORV_TEST_GUI_ONLY), and the data directory in a fresh temporary folder so no test writes next to
// the build.

#ifdef ORV_TEST_GUI_ONLY
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif
#include <gtest/gtest.h>

#include "core/data_dir.h"
#include "tests/support/temp_dir.h"

// A test that needs a real window system names its platform in QT_QPA_PLATFORM, or where it
// cannot (Wine hands a Windows program no QT_ variable of the Unix side) is built with it.
#ifndef ORV_TEST_PLATFORM
#define ORV_TEST_PLATFORM "offscreen"
#endif

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", ORV_TEST_PLATFORM);
  orv::testing::TempDir data;
  qputenv("ProgramData", QByteArray::fromStdString(data.str()));
  orv::settle_data_paths();
  TestApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
