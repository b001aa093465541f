# Shared by the demo scripts and the package test: a virtual display, and
# keystrokes in the real program with a screenshot after each step. Needs
# common.sh sourced first (and xvfb, xdotool and imagemagick installed).

# start_virtual_display FIRST [XVFB-OPTION...]: a virtual display on the
# first number from FIRST to FIRST + 19 that no other display holds, made the
# DISPLAY; its process id is left in XVFB.
start_virtual_display() {
    local first="$1" n="$1"
    shift
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do
        n=$((n + 1))
        if [ "$n" -ge $((first + 20)) ]; then
            echo "No free display from :$first to :$((first + 19))" >&2
            return 1
        fi
    done
    export DISPLAY=":$n"
    Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp "$@" >/dev/null 2>&1 &
    XVFB=$!
    sleep 1
}

# With no window manager on a virtual display, nothing gives a new window
# the keyboard focus: hand it to the program's newest window, as a desktop
# would.
focus_newest() {
    local w
    w="$(xdotool search --onlyvisible --class Shelvo 2>/dev/null | sort -n | tail -1)"
    [ -n "$w" ] && xdotool windowfocus --sync "$w" 2>/dev/null || true
}

# step NAME KEYS...: presses the keys ("text:..." types a text) in the
# program's newest window, then writes a screenshot NAME.png into $SHOTS.
step() {
    local name="$1"
    shift
    for k in "$@"; do
        focus_newest
        case "$k" in
            text:*) xdotool type --delay 30 "${k#text:}" ;;
            *) xdotool key "$k" ;;
        esac
        sleep 0.3
    done
    sleep 0.7
    import -window root "$SHOTS/$name.png"
}

# The keystrokes of one purchase, from choosing the sample holdings file to
# the exported list, through `step`.
purchase_steps() {  # purchase_steps ISBN EXPORT-NAME
    step 1-choose-file Return
    step 2-file-typed text:holdings_sample.txt Return
    step 3-searched "text:$1" Return
    step 4-entry-open F9
    step 5-entry-filled text:25.80 Return text:2 Return
    step 6-confirmed Return
    step 7-notice-closed Return
    # From the book number box to the export button along the tab cycle.
    step 8-save-dialog Tab Tab Tab Tab Tab Tab Tab Tab Return
    step 9-exported "text:$2" Return
    step 10-closed F6
}
