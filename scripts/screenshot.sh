#!/usr/bin/env bash
# Takes a screenshot of the real window under a virtual X display.
# Usage: scripts/screenshot.sh [OUT.png] [SHELVO-BINARY]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

OUT="${1:-$ROOT/docs/window.png}"
BIN="${2:-$ROOT/build/release/app/Shelvo}"
ensure_packages xvfb imagemagick xdotool "${BUILD_PACKAGES[@]}"
if [ ! -x "$BIN" ]; then
    build "$ROOT/build/release"
fi

DISPLAY_NUMBER=":$((90 + RANDOM % 9))"
Xvfb "$DISPLAY_NUMBER" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null' EXIT
sleep 1
DISPLAY="$DISPLAY_NUMBER" "$BIN" &
APP=$!
sleep 2
mkdir -p "$(dirname "$OUT")"
DISPLAY="$DISPLAY_NUMBER" import -window root "$OUT"
kill $APP 2>/dev/null || true
echo "Screenshot written to $OUT"
