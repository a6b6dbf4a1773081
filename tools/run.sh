#!/usr/bin/env bash
# Builds Veltrane and starts it under Wine: on the user's display when there is
# one, otherwise on a private Xvfb display. Installs what is missing first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup-machine.sh"

# The host is 32-bit and loads the 32-bit plug-ins beside it: the i686 tree's
# product folder is all it needs. The test programs are left to tools/test.sh.
jobs=$(nproc)
tree=$top/build/i686
echo "Configuring the i686 build in $tree"
log=$(mktemp)
if ! cmake -S "$top" -B "$tree" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-i686.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    exit 1
fi
rm -f "$log"
echo "Building the product folder"
cmake --build "$tree" -j"$jobs" --target vo_product

product=$tree/product
host=$product/veltr.exe
export WINEPREFIX=${WINEPREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/veltrane/wineprefix}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"

xvfb_pid=
if [ -z "${DISPLAY:-}" ]; then
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WINEPREFIX/../display" \
        >/dev/null 2>&1 </dev/null &
    xvfb_pid=$!
    for _ in $(seq 1 100); do [ -s "$WINEPREFIX/../display" ] && break; sleep 0.1; done
    export DISPLAY=":$(tr -dc '0-9' <"$WINEPREFIX/../display")"
    echo "no display: started Xvfb on $DISPLAY (take a screenshot with: import -window root -display $DISPLAY shot.png)"
fi
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; true' EXIT

if [ ! -f "$host" ]; then
    echo "The tray host is not built yet; the build put the libraries in $tree/bin."
    exit 0
fi
echo "Starting Veltrane (prefix $WINEPREFIX)."
echo "Stop it with its tray menu item, or from another shell: WINEPREFIX=$WINEPREFIX wineserver -k"
cd "$product"
"$top/tools/wine-loader.sh" "$host"
wineserver -w
