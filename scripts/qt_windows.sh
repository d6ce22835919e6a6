#!/usr/bin/env bash
# Builds the Qt the Windows program links: qtbase 5.15.8 from Debian's source
# package, cross-compiled with mingw-w64 as static libraries, only the parts the
# program uses (Core, Gui, Widgets, the windows platform plugin and the support
# libraries they link), plus the host tools (qmake, moc, rcc, uic).
#
#   scripts/qt_windows.sh          build the cache if missing; prints its path
#   scripts/qt_windows.sh --path   prints the cache path, builds nothing
#   scripts/qt_windows.sh --configure-options
#                                  prints the options given to Qt's configure,
#                                  one a line (the third-party notices name them)
#
# The result lives outside the work tree, keyed by version and options, so any
# work tree (and CI, which runs on the same machine) finds it and a second run
# takes no time: ORV_QT_CACHE (default /var/cache/orvalune, or
# $XDG_CACHE_HOME/orvalune when /var/cache is not writable)
# /qt-<version>-win64-static-<hash>. ORV_JOBS sets the build's parallelism.
set -euo pipefail

version=5.15.8
triple=x86_64-w64-mingw32
configure_opts=(
  -opensource -confirm-license -release -static
  -xplatform win32-g++ -device-option CROSS_COMPILE=$triple-
  -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype
  -no-opengl -no-dbus -no-icu -no-feature-vulkan
  # The source package leaves out the tablet headers (wintab.h).
  -no-feature-tabletevent
  -nomake examples -nomake tests
)
# What is built and installed, in order (qtbase's src/ targets), and the plugins:
# windows for the program, offscreen for its widget tests, which need no desktop.
modules=(sub-corelib sub-gui sub-widgets sub-platformsupport sub-winmain sub-uic)
plugins=(platforms/windows platforms/offscreen)
# Part of the key: a change to what is built makes a new cache.
recipe_rev=1

if [ -n "${ORV_QT_CACHE:-}" ]; then
  cache_root=$ORV_QT_CACHE
elif [ -w /var/cache ] || [ -w /var/cache/orvalune ]; then
  cache_root=/var/cache/orvalune
else
  cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/orvalune
fi
key=$(printf '%s\n' "$version" "$recipe_rev" "${configure_opts[@]}" "${modules[@]}" "${plugins[@]}" |
  sha256sum | cut -c1-12)
prefix=$cache_root/qt-$version-win64-static-$key

if [ "${1:-}" = --configure-options ]; then
  printf '%s\n' "${configure_opts[@]}"
  exit 0
fi
if [ "${1:-}" = --path ]; then
  echo "$prefix"
  exit 0
fi
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

jobs=${ORV_JOBS:-$(nproc)}
scratch=${ORV_QT_SCRATCH:-$cache_root/build-$key}
mkdir -p "$scratch"
exec 9>"$scratch.lock"
flock 9
if [ -f "$prefix/.complete" ]; then # built by another run while this one waited
  echo "$prefix"
  exit 0
fi
stamp() { echo "== $(date +%H:%M:%S) $*" >&2; }

# The compilers must be the posix thread model, as the program's are: a static
# libstdc++ of one model cannot take objects built for the other.
mkdir -p "$scratch/bin"
for tool in gcc g++; do
  ln -sf "/usr/bin/$triple-$tool-posix" "$scratch/bin/$triple-$tool"
done
export PATH=$scratch/bin:$PATH

# Source: the machine's own Debian archive.
src_dir=$scratch/qtbase-opensource-src-$version
if [ ! -f "$src_dir/configure" ]; then
  stamp "fetching qtbase-opensource-src"
  found=$("$(dirname "$0")/debian_source.sh" qtbase-opensource-src "$scratch")
  case $found in
    */qtbase-opensource-src-$version*) ;;
    *) echo "qtbase-opensource-src $version not in the archive" >&2; exit 1 ;;
  esac
  [ "$found" = "$src_dir" ] || mv "$found" "$src_dir"
fi

build_dir=$scratch/build
if [ ! -f "$build_dir/Makefile" ]; then
  stamp "configure"
  rm -rf "$build_dir"
  mkdir -p "$build_dir"
  (cd "$build_dir" && "$src_dir/configure" -prefix "$prefix" "${configure_opts[@]}")
fi

stamp "build: ${modules[*]} ${plugins[*]}"
# Every makefile under src/ (plugins included), then only what is needed.
[ -f "$build_dir/src/Makefile" ] || make -C "$build_dir" sub-src-qmake_all >/dev/null
make -C "$build_dir/src" -j"$jobs" "${modules[@]}"
for p in "${plugins[@]}"; do
  make -C "$build_dir/src/plugins/$p" -j"$jobs"
done

stamp "install into $prefix"
make -C "$build_dir" install_mkspecs install_syncqt sub-qmake-qmake-aux-pro-install_subtargets
for m in "${modules[@]}"; do
  make -C "$build_dir/src" "$m-install_subtargets"
done
for t in sub-bootstrap sub-moc sub-rcc; do
  make -C "$build_dir/src" "$t-install_subtargets"
done
for d in "$build_dir"/src/3rdparty/*/; do
  [ -f "$d/Makefile" ] && make -C "$d" install
done
for p in "${plugins[@]}"; do
  make -C "$build_dir/src/plugins/$p" install
done
touch "$prefix/.complete"
rm -rf "$scratch" # 1.2 GB of sources and objects; a new recipe starts afresh anyway
stamp "done"
echo "$prefix"
