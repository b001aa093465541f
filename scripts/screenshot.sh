#!/usr/bin/env bash
# Takes the README's screenshot of the real window: the keyboard demo runs
# under a virtual display, and its picture after the first search is kept.
# Usage: scripts/screenshot.sh [OUT.png]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

OUT="${1:-$ROOT/docs/window.png}"
bash "$ROOT/scripts/demo-keyboard.sh" "$ROOT/build/screenshot" >/dev/null
mkdir -p "$(dirname "$OUT")"
# The window sits centred on the 1024 x 768 display.
convert "$ROOT/build/screenshot/3-searched.png" -crop 745x495+136+123 +repage "$OUT"
echo "Screenshot written to $OUT"
