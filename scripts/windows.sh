#!/usr/bin/env bash
# The Windows side in one command: installs what is missing (mingw-w64,
# Wine; Qt, YAZ, libxml2, libpq and OpenSSL for Windows when they are not
# cached),
# cross-builds Shelvo and shelvo-marc, runs every Windows test under Wine set
# up as a Chinese Windows and writes the portable zip into build/windows/
# with cpack.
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
        -DSHELVO_GUI=OFF -DSHELVO_MARC=OFF -DSHELVO_BENCH=OFF -DSHELVO_WERROR=ON
    cd "$ROOT/build/windows-bookdata"
    ctest "${CTEST_OPTIONS[@]}"
    exit 0
fi

QT_PREFIX="$(bash "$ROOT/scripts/windows-qt.sh" | tail -1)"
YAZ_PREFIX="$(bash "$ROOT/scripts/windows-yaz.sh" | tail -1)"
CATALOGUE_PREFIX="$(bash "$ROOT/scripts/windows-catalogue-libs.sh" | tail -1)"
LIBPQ_PREFIX="$(bash "$ROOT/scripts/windows-libpq.sh" | tail -1)"
# Programs run by the build and the tests find Qt, mingw's runtime and the
# plugins here.
MINGW_RUNTIME="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
WINPTHREAD="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")"
export WINEPATH="$(winepath -w "$QT_PREFIX/bin");$(winepath -w "$MINGW_RUNTIME");$(winepath -w "$WINPTHREAD")"
export QT_PLUGIN_PATH="$(winepath -w "$QT_PREFIX/plugins")"

# The Linux shelvo-marc and shelvo-lookup, which check the Windows
# shelvo-marc's holdings files.
ensure_packages "${MARC_TEST_PACKAGES[@]}" "${TEAM_TEST_PACKAGES[@]}" libyaz-dev libminizip-dev libfreexl-dev \
    libbenchmark-dev pkg-config g++
REFERENCE="$ROOT/build/windows-reference"
cmake -S "$ROOT" -B "$REFERENCE" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSHELVO_GUI=OFF >/dev/null
cmake --build "$REFERENCE" -j "$JOBS" --target shelvo-marc shelvo-lookup

BUILD="$ROOT/build/windows"
echo "== Shelvo for Windows, with Qt from $QT_PREFIX, YAZ from $YAZ_PREFIX and the catalogue's libraries from $CATALOGUE_PREFIX"
build "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$QT_PREFIX/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$MINGW_TOOLCHAIN" -DSHELVO_BENCH=OFF -DSHELVO_WERROR=ON \
    -DSHELVO_YAZ_PREFIX="$YAZ_PREFIX" -DSHELVO_CATALOGUE_PREFIX="$CATALOGUE_PREFIX" \
    -DSHELVO_LIBPQ_PREFIX="$LIBPQ_PREFIX" \
    -DSHELVO_REFERENCE_MARC="$REFERENCE/tools/shelvo-marc/shelvo-marc" \
    -DSHELVO_REFERENCE_LOOKUP="$REFERENCE/tools/shelvo-lookup/shelvo-lookup"

echo "== Windows tests, under Wine"
(cd "$BUILD" && ctest "${CTEST_OPTIONS[@]}")

echo "== Portable zip"
rm -f "$BUILD"/Shelvo-*-win64.zip
(cd "$BUILD" && cpack -G ZIP >/dev/null)
ZIP="$(ls "$BUILD"/Shelvo-*-win64.zip)"
# The same files in the same places as in every zip before, so that users'
# folders keep working; shelvo-marc and its licences came later.
diff <(unzip -Z1 "$ZIP" | grep -v '/$' | sed 's|^[^/]*/||' | sort) \
     <(sort "$ROOT/tests/package/windows_zip_files.txt") ||
    { echo "The zip's files are not the ones listed in tests/package/windows_zip_files.txt" >&2; exit 1; }
echo "Written: $ZIP ($(du -h "$ZIP" | cut -f1))"
