#!/usr/bin/env bash
# Brings overlay/i18n/*.ts up to date with the program's texts (run it after
# changing a text in tr() or QCoreApplication::translate), then translate what
# lupdate marks unfinished. The build compiles the .ts files itself.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lupdate=/usr/lib/qt5/bin/lupdate
[ -x "$lupdate" ] || lupdate=lupdate
cd "$root"
for ts in overlay/i18n/orvalune_*.ts; do
  lang=${ts##*_}
  "$lupdate" -no-obsolete -locations none -I . -source-language en -target-language "${lang%.ts}" \
    overlay/ui overlay/main.cpp -ts "$ts"
done
