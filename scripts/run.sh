#!/usr/bin/env bash
# Installs what is missing, builds Shelvo and starts it.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${BUILD_PACKAGES[@]}"
build_program "$ROOT/build/release"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Shelvo is built (build/release/app/Shelvo) but there is no display to show its window on." >&2
    echo "Start it from a desktop session, or under Xvfb: xvfb-run build/release/app/Shelvo" >&2
    exit 1
fi
exec "$ROOT/build/release/app/Shelvo"
