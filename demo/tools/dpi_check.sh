#!/usr/bin/env bash
# How much finer the charts are drawn at device pixel ratio 2 than at 1, as a user sees them.
#
# Runs the demo on a virtual X display (Xvfb) twice, with QT_SCALE_FACTOR=1 and 2, brings each
# measured window to the top-left corner, screenshots it, and crops its chart area. The 1x crop
# is then pixel-doubled (every pixel becomes 2 x 2) and compared with the 2x crop: the share of
# pixels that differ is what ratio 2 adds (finer text, smooth slants and curves). A chart drawn
# at 1x and scaled up would differ in 0%.
#
#   demo/tools/dpi_check.sh [DEMO_BINARY] [OUT_DIR]
#
# Needs Xvfb, xdotool and ImageMagick (apt-get install -y xvfb xdotool imagemagick). The crops
# and the screenshots stay in OUT_DIR (default /tmp/xostint-dpi-check) to be looked at.
set -euo pipefail

demo=${1:-build/release/demo/xoStintDemo}
out=${2:-/tmp/xostint-dpi-check}
mkdir -p "$out"
[ -x "$demo" ] || { echo "no demo program at $demo" >&2; exit 2; }
for tool in Xvfb xdotool import compare convert; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done

# The measured areas, in logical pixels of the window's client area: name, window title, and
# the crop (width x height + left + top). "rows" is the chart below its date scale; "chart"
# adds the scale.
areas=(
    "main-rows|xoStint demo: a sample plan|851x597+253+81"
    "main-chart|xoStint demo: a sample plan|851x642+253+36"
    "gridmode-rows|xoStint demo: the plan in grid mode|691x595+473+45"
    "gridmode-chart|xoStint demo: the plan in grid mode|691x640+473+0"
)

# Picks a free display number.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done

shoot() { # ratio
    local ratio=$1 xpid dpid
    Xvfb ":$display" -screen 0 2600x1700x24 -nolisten tcp >/dev/null 2>&1 &
    xpid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
    DISPLAY=":$display" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$ratio "$demo" >/dev/null 2>&1 &
    dpid=$!
    # shellcheck disable=SC2064
    trap "kill $dpid $xpid 2>/dev/null || true" RETURN
    local seen=""
    for entry in "${areas[@]}"; do
        IFS='|' read -r name title crop <<<"$entry"
        local id
        id=$(DISPLAY=":$display" timeout 60 xdotool search --sync --onlyvisible --name "$title" | head -n 1)
        if [[ "$seen" != *"|$title|"* ]]; then
            DISPLAY=":$display" xdotool windowmove "$id" 0 0 windowraise "$id"
            sleep 3 # the window repaints where it now lies
            DISPLAY=":$display" import -window root "$out/screen-$ratio-${name%%-*}.png"
            seen+="|$title|"
        fi
        # The crop in device pixels.
        local w h x y
        IFS='x+' read -r w h x y <<<"$crop"
        convert "$out/screen-$ratio-${name%%-*}.png" -crop "$((w * ratio))x$((h * ratio))+$((x * ratio))+$((y * ratio))" \
            +repage "$out/$name-$ratio.png"
    done
    kill "$dpid" 2>/dev/null || true
    wait "$dpid" 2>/dev/null || true
    kill "$xpid" 2>/dev/null || true
    wait "$xpid" 2>/dev/null || true
}

shoot 1
shoot 2

printf '%-16s %12s %14s %8s  %s\n' area "pixels at 2x" "that differ" share "colours at 1x"
for entry in "${areas[@]}"; do
    IFS='|' read -r name _ _ <<<"$entry"
    convert "$out/$name-1.png" -scale 200% "$out/$name-1-doubled.png"
    read -r w h <<<"$(identify -format '%w %h' "$out/$name-2.png")"
    total=$((w * h))
    differ=$(compare -metric AE "$out/$name-1-doubled.png" "$out/$name-2.png" "$out/$name-diff.png" 2>&1 || true)
    differ=$(printf '%.0f' "$differ")
    colours=$(identify -format '%k' "$out/$name-1.png")
    printf '%-16s %12d %14.0f %7.1f%%  %s\n' "$name" "$total" "$differ" "$(echo "100 * $differ / $total" | bc -l)" "$colours"
done
