#!/usr/bin/env bash
# The Windows package as a user meets it: unzipped under Wine (set up as a
# Chinese Windows) into a folder named "图书 采购", started from another
# folder, one purchase made with keystrokes only and the list exported as
# CSV; then the same keystrokes in the Linux program (built here), and the
# two stores and CSV files compared byte for byte.
# Usage: scripts/demo-windows.sh [OUTPUT-FOLDER]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$ROOT/scripts/demo_steps.sh"

OUT="$(realpath -m "${1:-$ROOT/build/windows/demo}")"
ensure_packages xvfb xdotool imagemagick unzip "${WINDOWS_PACKAGES[@]}"
ZIP="$(ls "$ROOT"/build/windows/Shelvo-*-win64.zip 2>/dev/null | tail -1)"
if [ -z "$ZIP" ]; then
    bash "$ROOT/scripts/windows.sh"
    ZIP="$(ls "$ROOT"/build/windows/Shelvo-*-win64.zip | tail -1)"
fi
# A Wine of its own, whose desktop starts on the virtual display below.
setup_chinese_wine wine-demo

SAMPLE="$ROOT/examples/holdings_sample.txt"
ISBN="$(sed -n 2p "$SAMPLE" | cut -d'^' -f1)"
rm -rf "$OUT" && mkdir -p "$OUT/unzipped" "$OUT/elsewhere"
PROGRAM="$OUT/图书 采购"
unzip -q "$ZIP" -d "$OUT/unzipped"
mv "$OUT/unzipped/$(basename "$ZIP" .zip)" "$PROGRAM"
rmdir "$OUT/unzipped"
cp "$SAMPLE" "$OUT/elsewhere/"

start_virtual_display 90
trap 'wineserver -k 2>/dev/null || true; kill $XVFB 2>/dev/null || true' EXIT

wineserver -k 2>/dev/null || true
wineserver --wait 2>/dev/null || true

# Started from another folder, with nothing of the build on the search path.
(cd "$OUT/elsewhere" && exec env -u WINEPATH -u QT_PLUGIN_PATH -u QT_QPA_PLATFORM \
    wine "$(winepath -w "$PROGRAM/Shelvo.exe")") >"$OUT/wine.log" 2>&1 &
MAIN="$(xdotool search --sync --name '图书查询' | head -1)"
sleep 2
# No window manager: give the main window the keyboard focus once; Wine then
# hands the keys to whichever of its windows is active.
xdotool windowfocus --sync "$MAIN"

step() {  # step NAME KEYS...: press keys, wait, take a screenshot
    local name="$1"
    shift
    for k in "$@"; do
        case "$k" in
            text:*) xdotool type --delay 60 "${k#text:}" ;;
            *) xdotool key "$k" ;;
        esac
        sleep 0.5
    done
    sleep 1
    import -window root "$OUT/$name.png"
}

step 0-started
purchase_steps "$ISBN" purchase
sleep 2

status=0
if [ -f "$OUT/elsewhere/purchase.csv" ] && [ -f "$PROGRAM/sel_book.dat" ]; then
    echo "Windows: purchase list $OUT/elsewhere/purchase.csv, store $PROGRAM/sel_book.dat"
    iconv -f GBK -t UTF-8 "$OUT/elsewhere/purchase.csv"
else
    echo "The Windows program wrote no purchase list or store; see the screenshots in $OUT" >&2
    exit 1
fi

echo "== The same keystrokes on Linux"
bash "$ROOT/scripts/demo-keyboard.sh" "$OUT/linux"
same_bytes() {
    if cmp -s "$OUT/$1" "$OUT/$2"; then
        echo "same bytes: $1 and $2"
    else
        echo "DIFFERENT: $1 and $2" >&2
        status=1
    fi
}
same_bytes "elsewhere/purchase.csv" "linux/purchase.csv"
same_bytes "图书 采购/sel_book.dat" "linux/program/sel_book.dat"
echo "Screenshots of every step are in $OUT"
exit $status
