#!/usr/bin/env bash
# Builds the Qt that the window's Windows build links: Qt 6's base module from
# Debian's own source package, the same version as the host's qt6-base-dev
# (whose moc, rcc and uic serve as the host tools), cross-built with mingw-w64
# (posix threads) as a small static Qt, so corvane.exe is one file that needs
# no Qt DLL beside it.
#
# It is installed into a cache folder outside the clone, named after the Qt
# version and this script's own hash (its commands, not its comments), so a machine builds it once and every
# later build or CI run reuses it; a change to this script makes a new one.
# Prints the folder on its last line (give it to CMAKE_PREFIX_PATH; the
# windows preset finds it there by itself).
#
#   scripts/build_qt_windows.sh [--print-prefix]
#
# --print-prefix only prints the folder it would use, whether or not it exists.
# CORVANE_QT_CACHE changes the cache's parent folder (default
# /var/cache/corvane); CORVANE_JOBS the build's parallel jobs.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
jobs="${CORVANE_JOBS:-$(nproc)}"
cache="${CORVANE_QT_CACHE:-/var/cache/corvane}"

qt_version="$(dpkg-query -W -f '${Version}' qt6-base-dev)"
upstream="${qt_version%%+*}"
# Comments do not count: only a change to what the script does makes a new Qt.
script_hash="$(grep -v '^ *#' "$here/build_qt_windows.sh" | sha256sum | cut -c1-12)"
prefix="$cache/qt-windows-$upstream-$script_hash"

if [[ "${1:-}" == "--print-prefix" ]]; then
  echo "$prefix"
  exit 0
fi
if [[ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ]]; then
  echo "$prefix"
  exit 0
fi

sudo_cmd=()
[[ "$(id -u)" -eq 0 ]] || sudo_cmd=(sudo)

# Source packages need a deb-src entry for the archive the machine already
# uses; one is added beside the binary entries when none is there.
if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$f" ]] || continue
    sed -n 's/^Types: deb$/Types: deb-src/; /^Types:/,$p' "$f" \
      | "${sudo_cmd[@]}" tee "${f%.sources}-src.sources" >/dev/null
  done
  if [[ -f /etc/apt/sources.list ]] && grep -qE '^deb ' /etc/apt/sources.list; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list \
      | "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/corvane-src.list >/dev/null
  fi
  "${sudo_cmd[@]}" apt-get update -qq
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/corvane-qt-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get source --download-only "qt6-base=$qt_version" >/dev/null
dpkg-source -x --no-check ./*.dsc src >/dev/null

cat >toolchain.cmake <<'EOF'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} /usr/x86_64-w64-mingw32/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
EOF

start=$(date +%s)
# Only what the window and its tests use: Core, Gui, Widgets and Test, with
# the windows platform plugin (the program), offscreen (the tests, which run
# with no display) and minimal, the windowsvista style and the ico image
# plugin (the program's icon).
# - No OpenGL: the window draws with the raster engine only.
# - No D-Bus, ICU, network, SQL, XML, concurrent or print support: nothing
#   uses them, and each would be one more library to cross-build.
# - Zlib, libpng, PCRE2, HarfBuzz and FreeType are Qt's own copies in the
#   source, built in, so the program needs no DLL of them.
# - Tablet events off: Debian's source drops the Wintab library they need.
# - Direct2D off for the same reason of a missing library; with it off, Qt 6.4
#   fails to link the DirectWrite 3 font database, so that is off too (the
#   GDI font database stays, and serves Japanese fonts well).
cmake -S src -B build -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
  -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_SHARED_LIBS=OFF \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DQT_GENERATE_SBOM=OFF \
  -DINPUT_opengl=no -DFEATURE_opengl=OFF \
  -DFEATURE_dbus=OFF -DFEATURE_icu=OFF \
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_xml=OFF \
  -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF \
  -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_testlib=ON \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_pcre2=OFF \
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF \
  -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF \
  -DFEATURE_tabletevent=OFF \
  -DFEATURE_direct2d=OFF -DFEATURE_direct2d1_1=OFF -DFEATURE_directwrite3=OFF \
  -DFEATURE_style_windowsvista=ON -DFEATURE_ico=ON \
  >configure.log 2>&1 || { tail -50 configure.log; exit 1; }
configured=$(date +%s)
nice cmake --build build -j "$jobs" >build.log 2>&1 || { grep -m20 -B2 -A10 'error' build.log; exit 1; }
built=$(date +%s)
"${sudo_cmd[@]}" mkdir -p "$cache"
"${sudo_cmd[@]}" cmake --install build >/dev/null
echo "Qt $upstream for Windows: configure $((configured - start)) s, build $((built - configured)) s at -j$jobs, $(du -sh "$prefix" | cut -f1) installed" >&2
echo "$prefix"
