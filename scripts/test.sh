#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: first the
# book data tests under AddressSanitizer and UndefinedBehaviorSanitizer, then
# the whole suite. Exits non-zero on any failure.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${BUILD_PACKAGES[@]}"

echo "== Book data tests with sanitizers"
build "$ROOT/build/sanitize" -DSHELVO_SANITIZE=ON -DSHELVO_GUI=OFF -DSHELVO_BENCH=OFF -DSHELVO_WERROR=ON
(cd "$ROOT/build/sanitize" && ctest --output-on-failure -j "$JOBS")

echo "== All tests"
build "$ROOT/build/test" -DSHELVO_WERROR=ON
cd "$ROOT/build/test"
ctest --output-on-failure -j "$JOBS"
