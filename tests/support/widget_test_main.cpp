// main() for the widget tests: Qt's offscreen platform unless QT_QPA_PLATFORM names another, a
// QApplication, and the data directory in a fresh temporary folder so no test writes next to the
// build.

#include <QApplication>
#include <gtest/gtest.h>

#include "core/data_dir.h"
#include "tests/support/temp_dir.h"

int main(int argc, char** argv) {
  // A test that needs a real window system names its platform itself.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  orv::testing::TempDir data;
  qputenv("ProgramData", QByteArray::fromStdString(data.str()));
  orv::settle_data_paths();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
