#!/usr/bin/env bash
# Builds Qt for 64-bit Windows from Debian's own qtbase source package, with
# only what Shelvo needs, into a cache folder outside the checkout; reused when
# it is already there. Prints the folder Qt is installed in as its last line.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

QT_VERSION_WANTED="$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)"
if [ -z "$QT_VERSION_WANTED" ]; then
    echo "qt6-base-dev is not installed: its version decides the Qt built for Windows" >&2
    exit 1
fi

# Modules and features left out: none of them is used by the program.
QT_OPTIONS=(
    -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF
    -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF
    -DFEATURE_icu=OFF -DFEATURE_jpeg=OFF -DFEATURE_sql_sqlite=OFF
    -DFEATURE_testlib=ON -DFEATURE_widgets=ON
)
QT_KEY="$(printf '%s\n' "$QT_VERSION_WANTED" "${QT_OPTIONS[@]}" "$(sha256sum < "$ROOT/cmake/mingw-w64.cmake")" \
    | sha256sum | cut -c1-12)"
QT_CACHE="${SHELVO_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/shelvo}"
QT_PREFIX="$QT_CACHE/qt-${QT_VERSION_WANTED//[^A-Za-z0-9.]/_}-win64-$QT_KEY"

if [ -f "$QT_PREFIX/.complete" ]; then
    echo "$QT_PREFIX"
    exit 0
fi

ensure_packages dpkg-dev g++-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools libwine-dev >&2

WORK="$QT_CACHE/qt-build-$QT_KEY"
rm -rf "$WORK" "$QT_PREFIX"
echo "== Fetching the qtbase $QT_VERSION_WANTED sources" >&2
private_apt_sources "$WORK"
(cd "$WORK" && apt-get "${APT_OPTS[@]}" source -qq --download-only "qt6-base=$QT_VERSION_WANTED" >&2)
(cd "$WORK" && dpkg-source -x "$WORK"/qt6-base_*.dsc src >&2)

# The tarball leaves out the tablet headers the Windows platform plugin
# includes; Wine's copies declare the same interface, with the wide-character
# names that a Unicode build takes.
WINTAB="$WORK/src/src/3rdparty/wintab"
mkdir -p "$WINTAB"
{
    echo '#define WINELIB_NAME_AW(name) name##W'
    echo '#define DECL_WINELIB_TYPE_AW(type) typedef WINELIB_NAME_AW(type) type;'
    echo '#define API WINAPI'
    cat /usr/include/wine/wine/windows/wintab.h
} > "$WINTAB/wintab.h"
cp /usr/include/wine/wine/windows/pktdef.h "$WINTAB/pktdef.h"

echo "== Configuring Qt for Windows" >&2
cmake -S "$WORK/src" -B "$WORK/build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$QT_PREFIX" \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="$(dirname "$(dirname "$(dpkg -L qt6-base-dev | grep -m1 '/cmake/Qt6/Qt6Config.cmake$')")")" \
    "${QT_OPTIONS[@]}" >"$WORK/configure.log" 2>&1 \
    || { tail -40 "$WORK/configure.log" >&2; exit 1; }

echo "== Building Qt for Windows (about 15 to 25 minutes on 2 cores)" >&2
cmake --build "$WORK/build" -j "$JOBS" >"$WORK/build.log" 2>&1 \
    || { tail -40 "$WORK/build.log" >&2; exit 1; }
cmake --install "$WORK/build" >"$WORK/install.log" 2>&1 \
    || { tail -40 "$WORK/install.log" >&2; exit 1; }
touch "$QT_PREFIX/.complete"
rm -rf "$WORK"
echo "$QT_PREFIX"
