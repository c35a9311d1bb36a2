#!/usr/bin/env bash
# Brings C sources from Debian's source packages into build/web-src once (later builds find them
# there; nothing of it is committed):
#   sqlite/    the SQLite amalgamation made from bookworm's sqlite3 source (the wasm module's)
#   unibreak/  libunibreak's line breaker, which every build compiles. bookworm's own version
#              (1.1) has no source archive on the mirror, so this takes the upstream archive of
#              trixie's version (6.1).
#   fetch-sources.sh [sqlite] [unibreak]   (both when none is named)
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build/web-src
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(sqlite unibreak)
wanted() { local p; for p in "${parts[@]}"; do [ "$p" = "$1" ] && return 0; done; return 1; }
missing=0
wanted sqlite && [ ! -f "$out/sqlite/sqlite3.c" ] && missing=1
wanted unibreak && [ ! -f "$out/unibreak/linebreak.c" ] && missing=1
[ $missing -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
sources=/etc/apt/sources.list.d/street-web-src.sources
if [ ! -f "$sources" ]; then
  echo "adding Debian's source packages (bookworm, trixie) to apt's sources"
  "${sudo[@]}" tee "$sources" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm trixie
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

if wanted sqlite && [ ! -f "$out/sqlite/sqlite3.c" ]; then
  echo "making sqlite3.c from Debian's sqlite3 source"
  (cd "$work" && apt-get source -qq sqlite3/bookworm >/dev/null 2>&1) || { echo "apt-get source sqlite3 failed" >&2; exit 1; }
  src=$(find "$work" -maxdepth 1 -type d -name 'sqlite3-*' | head -1)
  (cd "$src" && ./configure -q >/dev/null && make -s sqlite3.c >/dev/null)
  mkdir -p "$out/sqlite"
  cp "$src/sqlite3.c" "$src/sqlite3.h" "$out/sqlite/"
fi

if wanted unibreak && [ ! -f "$out/unibreak/linebreak.c" ]; then
  echo "unpacking libunibreak's source"
  (cd "$work" && apt-get source -qq --tar-only libunibreak/trixie >/dev/null 2>&1) || { echo "apt-get source libunibreak failed" >&2; exit 1; }
  tarball=$(find "$work" -maxdepth 1 -name 'libunibreak_*.orig.tar.*' | head -1)
  tar -xf "$tarball" -C "$work"
  src=$(find "$work" -maxdepth 2 -type d -path '*libunibreak*/src' | head -1)
  mkdir -p "$out/unibreak"
  cp "$src"/*.c "$src"/*.h "$out/unibreak/"
  rm -f "$out/unibreak/tests.c"
fi
