// main() of orvalune-bench where it holds the overlay's benchmarks: a
// QApplication first (on Qt's offscreen platform when there is no X server to
// draw on), and the data directory in a fresh temporary folder, so that the
// watchers the benchmarks make write nothing next to the build.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "core/data_dir.h"
#include "tests/support/temp_dir.h"

int main(int argc, char** argv) {
#ifndef _WIN32
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // As the program runs: it draws no GL.
  if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
#endif
  orv::testing::TempDir data;
  qputenv("ProgramData", QByteArray::fromStdString(data.str()));
  orv::settle_data_paths();
  QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
