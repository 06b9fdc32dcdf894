#!/usr/bin/env bash
# Screenshots of the main chart while a bar is dragged with the real mouse, as a user drags it.
#
# Runs the demo on a virtual X display (Xvfb) at QT_SCALE_FACTOR=RATIO, presses the mouse on the
# bar of "Task 1.2.8", moves it in small steps (along its row, then onto the next row) and takes
# a screenshot of the whole window mid-drag and after the drop, to look at the drag's feedback
# (the outline, the bar's label) at the screen's resolution.
#
#   demo/tools/drag_shot.sh [DEMO_BINARY] [RATIO] [OUT_DIR]
#
# Needs Xvfb, xdotool and ImageMagick's import (apt-get install -y xvfb xdotool imagemagick).
set -euo pipefail

demo=${1:-build/release/demo/xoStintDemo}
ratio=${2:-1}
out=${3:-/tmp/xostint-drag-shot}
mkdir -p "$out"
[ -x "$demo" ] || { echo "no demo program at $demo" >&2; exit 2; }
[[ "$ratio" =~ ^[1-4]$ ]] || { echo "RATIO is a whole number from 1 to 4" >&2; exit 2; }

display=98
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
export DISPLAY=":$display"
Xvfb "$DISPLAY" -screen 0 2600x1700x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$ratio "$demo" >/dev/null 2>&1 &
dpid=$!
trap 'kill $dpid $xpid 2>/dev/null || true' EXIT

id=$(timeout 60 xdotool search --sync --onlyvisible --name "xoStint demo: a sample plan" | head -n 1)
xdotool windowmove "$id" 0 0 windowraise "$id"
sleep 3

# The bar of Task 1.2.8 in the main window at its first layout, in logical pixels.
x=$((800 * ratio)) y=$((514 * ratio))
for kind in along across; do
    xdotool mousemove "$x" "$y"
    sleep 0.5
    xdotool mousedown 1
    sleep 0.3
    for k in $(seq 10); do
        dy=0
        [ "$kind" = across ] && dy=$((k * ratio))
        xdotool mousemove $((x + k * 4 * ratio)) $((y + dy))
        sleep 0.15
    done
    sleep 1
    import -window root -crop "$((1120 * ratio))x$((700 * ratio))+0+0" +repage "$out/drag-$kind-$ratio-mid.png"
    # Escape ends the drag where it started, so that the next one finds the bar again.
    xdotool key Escape
    xdotool mouseup 1
    sleep 1
    import -window root -crop "$((1120 * ratio))x$((700 * ratio))+0+0" +repage "$out/drag-$kind-$ratio-after.png"
done
ls "$out"/drag-*-"$ratio"-*.png
