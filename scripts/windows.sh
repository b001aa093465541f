#!/usr/bin/env bash
# The Windows side in one command: installs what is missing (mingw-w64,
# Wine, Qt for Windows when it is not cached), cross-builds Shelvo, runs
# every Windows test under Wine set up as a Chinese Windows and writes the
# portable zip into build/windows/.
#   --book-data   only the book data tests, which need no Qt
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

BOOK_DATA_ONLY=0
[ "${1:-}" = "--book-data" ] && BOOK_DATA_ONLY=1

ensure_packages "${WINDOWS_PACKAGES[@]}"
setup_chinese_wine
# Wine's own services outlive the program that started them and keep its
# output open, so a test that happened to start them would wait for them to
# end: start them first, with no output, and keep them for the whole run.
start_wine_services
MINGW_TOOLCHAIN="$ROOT/cmake/mingw-w64.cmake"
# Under load Wine now and then fails to start a program at all (no output,
# an error before main): such a test is run once more. A test that fails on
# its own merits fails twice and is reported.
CTEST_OPTIONS=(--output-on-failure -j "$JOBS" --repeat until-pass:2)

if [ "$BOOK_DATA_ONLY" = 1 ]; then
    echo "== Book data tests for Windows, under Wine"
    build "$ROOT/build/windows-bookdata" -DCMAKE_TOOLCHAIN_FILE="$MINGW_TOOLCHAIN" \
        -DSHELVO_GUI=OFF -DSHELVO_BENCH=OFF -DSHELVO_WERROR=ON
    cd "$ROOT/build/windows-bookdata"
    ctest "${CTEST_OPTIONS[@]}"
    exit 0
fi

QT_PREFIX="$(bash "$ROOT/scripts/windows-qt.sh" | tail -1)"
# Programs run by the build and the tests find Qt, mingw's runtime and the
# plugins here.
MINGW_RUNTIME="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
WINPTHREAD="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")"
export WINEPATH="$(winepath -w "$QT_PREFIX/bin");$(winepath -w "$MINGW_RUNTIME");$(winepath -w "$WINPTHREAD")"
export QT_PLUGIN_PATH="$(winepath -w "$QT_PREFIX/plugins")"

BUILD="$ROOT/build/windows"
echo "== Shelvo for Windows, with Qt from $QT_PREFIX"
build "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$QT_PREFIX/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$MINGW_TOOLCHAIN" -DSHELVO_BENCH=OFF -DSHELVO_WERROR=ON

echo "== Windows tests, under Wine"
(cd "$BUILD" && ctest "${CTEST_OPTIONS[@]}")

echo "== Portable zip"
VERSION="$(sed -n 's/^project(Shelvo VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")"
NAME="Shelvo-$VERSION-win64"
STAGE="$BUILD/zip/$NAME"
rm -rf "$BUILD/zip" "$BUILD/$NAME.zip"
mkdir -p "$STAGE/platforms" "$STAGE/styles" "$STAGE/translations"
cp "$BUILD/app/Shelvo.exe" "$STAGE/"
for dll in Qt6Core Qt6Gui Qt6Widgets; do cp "$QT_PREFIX/bin/$dll.dll" "$STAGE/"; done
cp "$MINGW_RUNTIME/libstdc++-6.dll" "$MINGW_RUNTIME/libgcc_s_seh-1.dll" "$WINPTHREAD/libwinpthread-1.dll" "$STAGE/"
cp "$QT_PREFIX/plugins/platforms/qwindows.dll" "$STAGE/platforms/"
cp "$QT_PREFIX/plugins/styles/qwindowsvistastyle.dll" "$STAGE/styles/"
cp "$BUILD/app/translations/qtbase_zh_CN.qm" "$STAGE/translations/"
cp "$ROOT/examples/holdings_sample.txt" "$STAGE/"
# The licences of Qt and of mingw's runtime, as Debian states them.
mkdir -p "$STAGE/licences"
cp /usr/share/doc/libqt6core6/copyright "$STAGE/licences/Qt.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$STAGE/licences/gcc-runtime.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$STAGE/licences/mingw-w64.txt"
cp /usr/share/doc/qt6-translations-l10n/copyright "$STAGE/licences/Qt-translations.txt"
for licence in LGPL-3 GPL-3 GPL-2; do cp "/usr/share/common-licenses/$licence" "$STAGE/licences/$licence.txt"; done
x86_64-w64-mingw32-strip "$STAGE"/*.exe "$STAGE"/*.dll "$STAGE"/platforms/*.dll "$STAGE"/styles/*.dll
(cd "$BUILD/zip" && zip -qr9 "$BUILD/$NAME.zip" "$NAME")
echo "Written: $BUILD/$NAME.zip ($(du -h "$BUILD/$NAME.zip" | cut -f1))"
