#!/usr/bin/env bash
# Installs what is missing, builds Shelvo and writes its Debian package
# build/package/shelvo_<version>_amd64.deb (the program and shelvo-marc in
# /usr/bin, a menu entry, icons, the sample holdings file, man pages).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${BUILD_PACKAGES[@]}" dpkg-dev file
build "$ROOT/build/package" -DSHELVO_BENCH=OFF
cd "$ROOT/build/package"
cpack -G DEB >/dev/null
echo "Written: $(ls "$ROOT"/build/package/shelvo_*_amd64.deb)"
