#!/usr/bin/env bash
# Fetches and unpacks a Debian source package from the machine's own Debian
# archive, through a private apt configuration (a deb-src twin of each deb
# stanza) so the system's package lists are left as they are.
#
#   scripts/debian_source.sh PACKAGE DIR   prints the unpacked source folder
#
# A folder already unpacked in DIR is reused.
set -euo pipefail
package=$1
dir=$2
mkdir -p "$dir"
found() { find "$dir" -maxdepth 1 -type d -name "$package-[0-9]*" | head -1; }
if [ -z "$(found)" ]; then
  apt_dir=$dir/apt
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  awk 'BEGIN { RS = ""; ORS = "\n\n" }
       /(^|\n)Types:[^\n]*deb/ && /debian/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
    /etc/apt/sources.list.d/*.sources >"$apt_dir/src.sources"
  [ -s "$apt_dir/src.sources" ] || {
    echo "no Debian archive in /etc/apt/sources.list.d/*.sources (deb822) to take the sources from" >&2
    exit 1
  }
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/src.sources" -o Dir::Etc::SourceParts=/nonexistent
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root)
  apt-get "${apt_opts[@]}" update -qq >&2
  (cd "$dir" && apt-get "${apt_opts[@]}" source -qq "$package" >&2)
fi
[ -n "$(found)" ] || { echo "$package not in the archive" >&2; exit 1; }
found
