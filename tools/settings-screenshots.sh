#!/usr/bin/env bash
# Draws the settings sheet's six pages and the profile dialogs under Wine and stores them as PNG
# files in docs/screenshots. Usage: tools/settings-screenshots.sh [build-dir]  (default build/x86_64,
# which must hold a built settings_shots.exe). The program names each window's rectangle in a
# .rect file; this script takes that part of the X display and answers with a .done file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/x86_64}" && pwd)
env_dir="$build/shotenv"
out=$(mktemp -d)
trap '"$root/tests/wine-env.sh" stop "$env_dir"; rm -rf "$out"' EXIT
"$root/tests/wine-env.sh" start "$env_dir"
export VO_ENV_DIR="$env_dir"
. "$env_dir/env"
# A virtual desktop at the display's origin draws the window frames as Windows does.
"$root/tools/wine-loader.sh" explorer /desktop=shots,700x640 "Z:${build//\//\\}\\bin\\settings_shots.exe" \
    "Z:${out//\//\\}" >"$out/run.log" 2>&1 </dev/null &
program=$!
while kill -0 "$program" 2>/dev/null; do
    for rect in "$out"/*.rect; do
        [ -f "$rect" ] || continue
        read -r x y w h <"$rect"
        name=$(basename "${rect%.rect}")
        import -display "$DISPLAY" -window root -crop "${w}x${h}+${x}+${y}" +repage \
            "$root/docs/screenshots/$name.png"
        rm -f "$rect"
        touch "${rect%.rect}.done"
    done
    sleep 0.2
done
wait "$program"
ls "$root/docs/screenshots"
