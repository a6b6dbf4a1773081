#!/usr/bin/env bash
# Takes the README's picture of a mapped gesture at work under Wine: the button
# settings file in Notepad beside a second Notepad into which one middle click
# typed the keys the settings map to it. Stores docs/screenshots/knobix-middle-click.png.
# Usage: tools/knobix-screenshot.sh [build-dir]  (default build/x86_64, configured; it
# builds knobix_shot there). The 32-bit build's click typed nothing into Wine's Notepad on
# a machine that emulates 32-bit code, so the picture is taken with the 64-bit plug-in.
# The program names the pictured rectangle in shot.rect; this script takes that part of
# the X display and answers with shot.done.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/x86_64}" && pwd)
cmake --build "$build" --target knobix_shot -j3 >/dev/null
env_dir="$build/knobixshotenv"
out=$(mktemp -d)
trap '"$root/tests/wine-env.sh" stop "$env_dir"; rm -rf "$out"' EXIT
"$root/tests/wine-env.sh" start "$env_dir"
export VO_ENV_DIR="$env_dir" VO_PRODUCT_DIR="$build/product" VO_BIN_DIR="$build/bin"
. "$env_dir/env"
# A virtual desktop at the display's origin draws the window frames as Windows does.
"$root/tools/wine-loader.sh" explorer /desktop=knobix,820x390 "Z:${build//\//\\}\\bin\\knobix_shot.exe" \
    "Z:${out//\//\\}" >"$out/run.log" 2>&1 </dev/null &
program=$!
while kill -0 "$program" 2>/dev/null; do
    if [ -f "$out/shot.rect" ]; then
        read -r x y w h <"$out/shot.rect"
        import -display "$DISPLAY" -window root -crop "${w}x${h}+${x}+${y}" +repage \
            "$root/docs/screenshots/knobix-middle-click.png"
        rm -f "$out/shot.rect"
        touch "$out/shot.done"
    fi
    sleep 0.2
done
status=0
wait "$program" || status=$?
cat "$out/run.log"
exit $status
