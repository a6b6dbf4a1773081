#!/usr/bin/env bash
# The backports entry of the set-up is derived from the apt sources it finds:
# sample configurations in both formats, then this machine's own.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
derive=$here/../apt-backports-entry.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# check <what> <codename> <expected line or "none">; the sample is in $work/case.
check() {
    local what=$1 codename=$2 expected=$3 got status
    got=$(APT_SOURCES_LIST=$work/case/sources.list APT_SOURCES_PARTS=$work/case/parts \
        bash "$derive" "$codename")
    status=$?
    if [ "$expected" = none ]; then
        [ "$status" -ne 0 ] && [ -z "$got" ] && return
    elif [ "$status" -eq 0 ] && [ "$got" = "$expected" ]; then
        return
    fi
    echo "FAIL: $what: expected '$expected', got '$got' (status $status)"
    failures=$((failures + 1))
}

fresh() {
    rm -rf "$work/case"
    mkdir -p "$work/case/parts"
}

# deb822: the release's entry, not the security one before it, not a disabled
# or deb-src one; the first of several URIs; its key ring.
fresh
cat >"$work/case/parts/a.sources" <<'SRC'
Types: deb
URIs: file:/srv/security/debian-security
Suites: bookworm-security
Components: main

Types: deb-src
URIs: file:/srv/sources/debian
Suites: bookworm
Components: main

Types: deb
URIs: file:/srv/off/debian
Suites: bookworm
Components: main
Enabled: no
SRC
cat >"$work/case/parts/b.sources" <<'SRC'
# the machine's mirror
Types: deb deb-src
URIs: file:/srv/mirror-a/debian file:/srv/mirror-b/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By: /usr/share/keyrings/sample.gpg
SRC
# A later file's entry for the same release does not win.
echo "deb file:/srv/later/debian bookworm main" >"$work/case/parts/c.list"
check "deb822 entry" bookworm \
    "deb [signed-by=/usr/share/keyrings/sample.gpg] file:/srv/mirror-a/debian bookworm-backports main"

# One-line format, with options and a commented-out line; the set-up's own
# derived file is never a source.
fresh
cat >"$work/case/sources.list" <<'SRC'
# deb file:/srv/old/debian bookworm main
deb [arch=amd64 signed-by=/etc/apt/keyrings/k.gpg] file:/srv/mirror-c/debian bookworm main
SRC
echo "deb file:/srv/stale/debian bookworm main" >"$work/case/parts/veltrane-backports.list"
cat >"$work/case/parts/a.sources" <<'SRC'
Types: deb
URIs: file:/srv/parts/debian
Suites: bookworm
Components: main
SRC
check "one-line entry" bookworm \
    "deb [signed-by=/etc/apt/keyrings/k.gpg] file:/srv/mirror-c/debian bookworm-backports main"
echo "deb file:/srv/mirror-d/debian trixie main" >"$work/case/sources.list"
check "one-line entry without options" trixie "deb file:/srv/mirror-d/debian trixie-backports main"

fresh
echo "deb file:/srv/mirror-e/debian bookworm main" >"$work/case/sources.list"
check "no entry for the release" trixie none
echo "deb file:/srv/stale/debian trixie main" >"$work/case/parts/veltrane-backports.list"
check "the set-up's own file is no source" trixie none

# This machine: when the set-up has written its entry, deriving it again gives
# the same source (URI, suite, components).
written=/etc/apt/sources.list.d/veltrane-backports.list
if [ -f "$written" ]; then
    strip() { sed -E 's/\[[^]]*\] //'; }
    got=$(bash "$derive" | strip)
    want=$(grep -E '^deb ' "$written" | head -n 1 | strip)
    if [ "$got" != "$want" ]; then
        echo "FAIL: this machine: derived '$got', written '$want'"
        failures=$((failures + 1))
    fi
else
    echo "this machine has no backports entry of the set-up: only the samples were checked"
fi

[ "$failures" -eq 0 ] && echo "all backports entry checks passed"
exit $((failures > 0))
