#!/usr/bin/env bash
# Benchmarks the hook procedures and the two plug-ins under Wine and prints
# the figures:
#   tools/bench.sh [64|32|both] [hook|scroll|button ...] [options]
# First the hook procedures' own cost per call, measured in process beside a
# procedure that only chains (hook_bench; --smoke applies to it too), then
# the scroll plug-in's latency with its hop-by-hop breakdown, idle CPU and
# throughput (scroll_bench), then the button plug-in's gesture-to-keys time
# beside the engine's click wait and the host's idle CPU with both plug-ins
# beside a 10 ms sleep loop (knobix_bench: --clicks N, --idle seconds,
# --smoke). Naming parts runs only those; all three by default.
# 64 (default): vo_host64.exe + the 64-bit plug-ins; 32: veltr.exe + the
# 32-bit plug-ins (on
# machines without 32-bit execution that code runs under qemu emulation, and
# the figures say so). Options go to the program, e.g. --notches 200
# --idle 30 --sweep 1, or --smoke for a quick run with meaningless figures,
# or --no-popup to switch the boomerang off in the seeded profile.
# Installs what is missing, builds into build/bench-<arch> (BENCH_BUILD_PREFIX
# changes the part before -<arch>) and runs each architecture in a private environment
# (its own Xvfb display and Wine prefix), stopped again at the end. The run
# seeds a fresh profile in that prefix; nothing outside the build folder is
# touched.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
which=${1:-64}
case "$which" in
64 | 32 | both) shift || true ;;
-*) which=64 ;;
*)
    echo "usage: tools/bench.sh [64|32|both] [hook|scroll|button ...] [options]" >&2
    exit 2
    ;;
esac
parts=()
while [ $# -gt 0 ]; do
    case "$1" in
    hook | scroll | button) parts+=("$1") ;;
    *) break ;;
    esac
    shift
done
[ ${#parts[@]} -gt 0 ] || parts=(hook scroll button)
wants() {
    local p
    for p in "${parts[@]}"; do [ "$p" = "$1" ] && return 0; done
    return 1
}
"$top/tools/setup-machine.sh"

prefix=${BENCH_BUILD_PREFIX:-$top/build/bench}
arches=()
case "$which" in
64) arches=(x86_64) ;;
32) arches=(i686) ;;
both) arches=(x86_64 i686) ;;
esac

status=0
for arch in "${arches[@]}"; do
    tree=$prefix-$arch
    echo "== building $arch in $tree"
    cmake -S "$top" -B "$tree" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-$arch.cmake" >/dev/null
    cmake --build "$tree" -j"$(nproc)" --target scroll_bench hook_bench knobix_bench >/dev/null

    env_dir=$tree/benchenv
    "$top/tests/wine-env.sh" start "$env_dir"
    # The environment goes whatever happens to the run.
    trap '"$top/tests/wine-env.sh" stop "$env_dir" || true' EXIT
    echo "== running $arch"
    hook_args=()
    for a in "$@"; do
        [ "$a" = --smoke ] && hook_args+=(--smoke)
    done
    if wants hook; then
        VO_ENV_DIR=$env_dir VO_BIN_DIR=$tree/bin \
            timeout 900 "$top/tests/wine-run.sh" "$tree/bin/hook_bench.exe" "${hook_args[@]}" || status=1
        echo
    fi
    if wants scroll; then
        VO_ENV_DIR=$env_dir VO_BIN_DIR=$tree/bin VO_PRODUCT_DIR=$tree/product \
            timeout 1800 "$top/tests/wine-run.sh" "$tree/bin/scroll_bench.exe" "$@" || status=1
        echo
    fi
    if wants button; then
        VO_ENV_DIR=$env_dir VO_BIN_DIR=$tree/bin VO_PRODUCT_DIR=$tree/product \
            timeout 1800 "$top/tests/wine-run.sh" "$tree/bin/knobix_bench.exe" "$@" || status=1
    fi
    "$top/tests/wine-env.sh" stop "$env_dir"
    trap - EXIT
done
exit $status
