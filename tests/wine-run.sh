#!/usr/bin/env bash
# Runs one Windows program under Wine inside the test environment that
# wine-env.sh started (VO_ENV_DIR names it).
set -u
env_dir=${VO_ENV_DIR:?VO_ENV_DIR names the test environment}
if [ ! -f "$env_dir/env" ]; then
    echo "test environment $env_dir is not running" >&2
    exit 1
fi
if [ ! -f "${1:?program}" ]; then
    # Wine would open a dialog about the missing file and wait on it.
    echo "no such program: $1" >&2
    exit 1
fi
. "$env_dir/env"
# Wine's own background processes (services, the desktop window) outlive the
# program and inherit its output: give them a file, never CTest's pipe, or
# CTest waits for them until its time-out.
out=$(mktemp "$env_dir/run.XXXXXX")
"$(dirname "$0")/../tools/wine-loader.sh" "$@" </dev/null >"$out" 2>&1
rc=$?
cat "$out"
rm -f "$out"
exit $rc
