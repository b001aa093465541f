#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: first the
# book data tests under AddressSanitizer and UndefinedBehaviorSanitizer, then
# the whole suite, then the program built without the MARC tools (a reduced
# set of switches must keep building), then the Debian package installed on this machine and
# used by another user (tests/package/install_test.sh), then the Windows
# build and its tests under Wine (scripts/windows.sh). Exits non-zero on any
# failure.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${BUILD_PACKAGES[@]}" "${MARC_TEST_PACKAGES[@]}" "${TEAM_TEST_PACKAGES[@]}" locales dpkg-dev file
# Prices must read the same under a locale with a decimal comma.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then localedef -i de_DE -f UTF-8 de_DE.UTF-8; fi

echo "== Book data tests with sanitizers"
build "$ROOT/build/sanitize" -DSHELVO_SANITIZE=ON -DSHELVO_GUI=OFF -DSHELVO_BENCH=OFF -DSHELVO_WERROR=ON
(cd "$ROOT/build/sanitize" && ctest --output-on-failure -j "$JOBS")

echo "== All tests"
build "$ROOT/build/test" -DSHELVO_WERROR=ON
(cd "$ROOT/build/test" && ctest --output-on-failure -j "$JOBS")

echo "== The program without the MARC tools, built"
build_program "$ROOT/build/no-marc" -DSHELVO_MARC=OFF -DSHELVO_BENCH=OFF -DSHELVO_WERROR=ON

echo "== Debian package, installed and used by another user"
(cd "$ROOT/build/test" && rm -f shelvo_*.deb && cpack -G DEB >/dev/null)
bash "$ROOT/tests/package/install_test.sh" "$ROOT"/build/test/shelvo_*_amd64.deb

echo "== Windows"
bash "$ROOT/scripts/windows.sh"
