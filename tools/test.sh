#!/usr/bin/env bash
# Builds both architectures and runs the whole test suite under Wine, each
# architecture in its own private Wine prefix on its own Xvfb display.
# Installs what is missing first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup-machine.sh"

jobs=$(nproc)
for arch in i686 x86_64; do
    cmake -S "$top" -B "$top/build/$arch" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-$arch.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
done
for arch in i686 x86_64; do
    echo "== building $arch"
    cmake --build "$top/build/$arch" -j"$jobs" 2>&1 | grep -E 'warning|error|Error' || true
    [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "build of $arch failed" >&2; exit 1; }
done

# The two suites share nothing (prefix, display, wineserver), so they run side by side.
status=0
for arch in i686 x86_64; do
    (cd "$top/build/$arch" && ctest -j"$jobs" --output-on-failure --timeout 900 \
        >"$top/build/ctest-$arch.log" 2>&1) &
    eval "pid_$arch=$!"
done
wait "$pid_i686" || status=1
wait "$pid_x86_64" || status=1

passed=0 failed=0
for arch in i686 x86_64; do
    echo "== tests $arch"
    cat "$top/build/ctest-$arch.log"
    line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$top/build/ctest-$arch.log" | tail -n1)
    if [ -z "$line" ]; then
        status=1
        continue
    fi
    total=$(echo "$line" | sed -E 's/.*out of ([0-9]+).*/\1/')
    bad=$(echo "$line" | sed -E 's/.* ([0-9]+) tests failed.*/\1/')
    passed=$((passed + total - bad))
    failed=$((failed + bad))
done
echo
echo "both architectures: $passed passed, $failed failed"
exit $status
