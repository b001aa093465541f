#!/usr/bin/env bash
# Makes one purchase with keystrokes only, from choosing the sample holdings
# file to an exported CSV, in the real program under a virtual display.
# Usage: scripts/demo-keyboard.sh [OUTPUT-FOLDER]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$ROOT/scripts/demo_steps.sh"

OUT="$(realpath -m "${1:-$ROOT/build/demo}")"
ensure_packages xvfb xdotool imagemagick "${BUILD_PACKAGES[@]}"
build_program "$ROOT/build/release"

SAMPLE="$ROOT/examples/holdings_sample.txt"
ISBN="$(sed -n 2p "$SAMPLE" | cut -d'^' -f1)"
rm -rf "$OUT" && mkdir -p "$OUT/program"
cp "$ROOT/build/release/app/Shelvo" "$OUT/program/"  # a fresh store beside a copy

start_virtual_display 80
trap 'kill $APP $XVFB 2>/dev/null' EXIT
# The open dialog starts in the working folder: the sample's. The files a
# buyer chose before are remembered elsewhere: this program has settings of
# its own.
(cd "$ROOT/examples" && XDG_CONFIG_HOME="$OUT/config" exec "$OUT/program/Shelvo") 2>/dev/null &
APP=$!
xdotool search --sync --name 'Shelvo' >/dev/null

SHOTS="$OUT"
purchase_steps "$ISBN" "$OUT/purchase"
sleep 1

if [ -f "$OUT/purchase.csv" ]; then
    echo "Purchase list written to $OUT/purchase.csv:"
    iconv -f GBK -t UTF-8 "$OUT/purchase.csv"
    echo "Screenshots of every step are in $OUT"
else
    echo "No purchase list was written; see the screenshots in $OUT" >&2
    exit 1
fi
