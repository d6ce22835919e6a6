#pragma once
// A script of the program's own, loaded into KWin over the session bus for
// as long as the program runs.

#include <QString>
#include <memory>

namespace orv {

class KWinScript {
 public:
  // Loads and runs `text` as KWin's plugin `<kind>-<this copy>`, after
  // unloading the scripts of that kind left by copies that are gone (a crashed
  // run's). nullptr where no KWin answers or it refuses the script.
  static std::unique_ptr<KWinScript> load(const QString& kind, const QString& text);

  // Unloads it.
  ~KWinScript();
  KWinScript(const KWinScript&) = delete;
  KWinScript& operator=(const KWinScript&) = delete;

  QString plugin() const { return plugin_; }

 private:
  KWinScript(QString plugin, QString file) : plugin_(std::move(plugin)), file_(std::move(file)) {}

  const QString plugin_;
  const QString file_;  // the text KWin reads, kept while it is loaded
};

}  // namespace orv
