#!/usr/bin/env bash
# Starts or stops the private test environment of one build tree: an Xvfb
# display of its own and a Wine prefix kept alive by a persistent wineserver.
#   wine-env.sh start DIR   |   wine-env.sh stop DIR
set -euo pipefail
cmd=${1:?start or stop}
dir=${2:?environment directory}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

export WINEPREFIX="$dir/wineprefix" WINEDEBUG=-all
# No Mono or Gecko download prompt when the prefix is first made.
export WINEDLLOVERRIDES="mscoree,mshtml="

stop_env() {
    if [ -f "$dir/display" ]; then
        DISPLAY=":$(cat "$dir/display")" wineserver -k 2>/dev/null || true
    else
        wineserver -k 2>/dev/null || true
    fi
    if [ -f "$dir/xvfb.pid" ]; then
        kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
        rm -f "$dir/xvfb.pid"
    fi
    rm -f "$dir/display" "$dir/env"
}

case "$cmd" in
stop)
    stop_env
    ;;
start)
    stop_env
    rm -f "$dir/displayfd"
    # -displayfd picks a free display, so parallel build trees never share one.
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -ac \
        3>"$dir/displayfd" >"$dir/xvfb.log" 2>&1 </dev/null &
    echo $! >"$dir/xvfb.pid"
    for _ in $(seq 1 100); do
        [ -s "$dir/displayfd" ] && break
        sleep 0.1
    done
    num=$(tr -dc '0-9' <"$dir/displayfd")
    [ -n "$num" ] || { echo "Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2; exit 1; }
    echo "$num" >"$dir/display"
    export DISPLAY=":$num"
    if [ ! -f "$WINEPREFIX/.vo-ready" ]; then
        "$here/../tools/wine-loader.sh" wineboot -i >"$dir/wineboot.log" 2>&1 </dev/null || true
        wineserver -w
        # A crashing test program must fail its test, not wait on a dialog.
        "$here/../tools/wine-loader.sh" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog \
            /t REG_DWORD /d 0 /f >>"$dir/wineboot.log" 2>&1 </dev/null
        wineserver -w
        touch "$WINEPREFIX/.vo-ready"
    fi
    # One persistent wineserver for the whole run saves its start-up per test.
    setsid wineserver -p >/dev/null 2>&1 </dev/null &
    cat >"$dir/env" <<EOT
export WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml=' DISPLAY=':$num'
EOT
    ;;
*)
    echo "usage: wine-env.sh start|stop DIR" >&2
    exit 2
    ;;
esac
