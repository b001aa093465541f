#!/usr/bin/env bash
# Builds Qt for 64-bit Windows from Debian's own qtbase source package, with
# only what Shelvo needs, into a cache folder outside the checkout; reused when
# it is already there. Prints the folder Qt is installed in as its last line.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages qt6-base-dev qt6-base-dev-tools libwine-dev >&2
QT_VERSION_WANTED="$(dpkg-query -W -f='${Version}' qt6-base-dev)"

# Modules and features left out: none of them is used or loaded by the
# program. The Direct2D platform plugin (Direct2D 1.1) alone would compile the
# Windows one a second time; Direct2D itself stays, as the DirectWrite fonts
# are built with it. The graphics view, the wizard, MDI, undo stacks, the
# calendar and the GIF and ICO readers are widgets and plugins no window of
# the program has.
QT_OPTIONS=(
    -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF
    -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF
    -DFEATURE_icu=OFF -DFEATURE_jpeg=OFF -DFEATURE_sql_sqlite=OFF
    -DFEATURE_direct2d1_1=OFF -DFEATURE_graphicsview=OFF -DFEATURE_wizard=OFF -DFEATURE_mdiarea=OFF
    -DFEATURE_undocommand=OFF -DFEATURE_calendarwidget=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF
    -DFEATURE_testlib=ON -DFEATURE_widgets=ON
)
if reuse_cached_build qt "$QT_VERSION_WANTED" "${QT_OPTIONS[@]}" "$(sha256sum < "$ROOT/cmake/mingw-w64.cmake")"; then
    exit 0
fi

echo "== Fetching the qtbase $QT_VERSION_WANTED sources" >&2
(cd "$WORK" && fetch_source qt6-base "$QT_VERSION_WANTED")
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
    -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="$(dirname "$(dirname "$(dpkg -L qt6-base-dev | grep -m1 '/cmake/Qt6/Qt6Config.cmake$')")")" \
    "${QT_OPTIONS[@]}" >"$WORK/configure.log" 2>&1 \
    || { tail -40 "$WORK/configure.log" >&2; exit 1; }

echo "== Building Qt for Windows (about 15 to 20 minutes on 2 cores)" >&2
cmake --build "$WORK/build" -j "$JOBS" >"$WORK/build.log" 2>&1 \
    || { tail -40 "$WORK/build.log" >&2; exit 1; }
cmake --install "$WORK/build" >"$WORK/install.log" 2>&1 \
    || { tail -40 "$WORK/install.log" >&2; exit 1; }
finish_cached_build
