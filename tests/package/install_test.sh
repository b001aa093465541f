#!/usr/bin/env bash
# Installs the Debian package on this machine, starts the installed program
# from its desktop entry's command as a user other than root under a virtual
# display, makes a purchase with keystrokes and checks that the store was
# made in that user's data folder; then removes the package and checks that
# the user's store stays. Needs root.
# usage: tests/package/install_test.sh PACKAGE.deb [SCREENSHOT-FOLDER]
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/common.sh"
source "$ROOT/scripts/demo_steps.sh"

DEB="$(realpath "$1")"
SHOTS="$(realpath -m "${2:-$ROOT/build/package-test}")"
BUYER=shelvobuyer
[ "$(id -u)" -eq 0 ] || { echo "install_test.sh: needs root (dpkg, useradd)" >&2; exit 1; }
ensure_packages xvfb xdotool imagemagick

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$DEB" >/dev/null
id "$BUYER" >/dev/null 2>&1 || useradd --create-home --shell /bin/bash "$BUYER"
HOME_DIR="$(getent passwd "$BUYER" | cut -d: -f6)"
STORE_DIR="$HOME_DIR/.local/share/Shelvo"
OUT="$(mktemp -d)"
chown "$BUYER" "$OUT"
rm -rf "$STORE_DIR" "$SHOTS" && mkdir -p "$SHOTS"

EXEC="$(sed -n 's/^Exec=//p' /usr/share/applications/shelvo.desktop)"
[ "$(command -v "$EXEC")" = /usr/bin/Shelvo ] || fail "the desktop entry starts '$EXEC', not /usr/bin/Shelvo"
SAMPLE=/usr/share/shelvo/holdings_sample.txt
ISBN="$(sed -n 2p "$SAMPLE" | cut -d'^' -f1)"

# The virtual display lets the buyer's program in (-ac).
start_virtual_display 70 -ac
trap 'kill $APP $XVFB 2>/dev/null; rm -rf "$OUT"' EXIT
# The open dialog starts in the working folder: the sample's.
(cd /usr/share/shelvo && exec runuser -u "$BUYER" -- env DISPLAY="$DISPLAY" HOME="$HOME_DIR" \
    XDG_RUNTIME_DIR="$OUT" "$EXEC") >/dev/null 2>&1 &
APP=$!
xdotool search --sync --name 'Shelvo' >/dev/null
purchase_steps "$ISBN" "$OUT/purchase"
sleep 1

if grep -aq "^1^^$ISBN^^" "$STORE_DIR/sel_book.dat" 2>/dev/null; then
    echo "The purchase is in $STORE_DIR/sel_book.dat, owned by $(stat -c %U "$STORE_DIR/sel_book.dat")"
else
    fail "no purchase in $STORE_DIR/sel_book.dat (screenshots in $SHOTS)"
fi
[ "$(stat -c %U "$STORE_DIR/sel_book.dat" 2>/dev/null)" = "$BUYER" ] || fail "the store does not belong to $BUYER"
[ ! -e /usr/bin/sel_book.dat ] || fail "a store was made in /usr/bin"
grep -aq "$ISBN" "$OUT/purchase.csv" 2>/dev/null || fail "no purchase list was exported"

DEBIAN_FRONTEND=noninteractive dpkg -r shelvo >/dev/null
for gone in /usr/bin/Shelvo /usr/bin/shelvo-marc /usr/share/applications/shelvo.desktop /usr/share/shelvo; do
    [ ! -e "$gone" ] || fail "$gone is still there after removing the package"
done
[ -f "$STORE_DIR/sel_book.dat" ] || fail "removing the package removed the user's store"

[ "$failures" -eq 0 ] && echo "package installed, used by $BUYER and removed: passed"
[ "$failures" -eq 0 ]
