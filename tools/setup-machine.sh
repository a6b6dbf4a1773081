#!/usr/bin/env bash
# Installs what building and running Veltrane needs on a Debian machine:
# the mingw-w64 cross compilers, Wine for 32- and 64-bit programs, Xvfb and
# the Japanese fonts. Safe to run again: it only installs what is missing.
set -euo pipefail

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

packages=(cmake make g++-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-tools googletest
          wine wine64 wine32:i386 xvfb xauth x11-utils imagemagick fonts-ipafont-gothic fonts-wine
          ca-certificates)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

# Some virtual machines cannot run 32-bit code at all (no compatibility mode),
# so Wine's 32-bit loader fails with "Exec format error". There, 32-bit Linux
# programs run under qemu's user-mode emulator, registered with binfmt_misc;
# the qemu of the backports suite starts a 32-bit Wine program in about a
# second, older ones take a minute.
if ! /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
    qemu=/usr/bin/qemu-i386
    if ! "$qemu" --version 2>/dev/null | grep -qE 'version (9|[1-9][0-9])\.'; then
        codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
        list=/etc/apt/sources.list.d/veltrane-backports.list
        if [ ! -f "$list" ]; then
            # The backports come from the mirror this machine already uses.
            entry=$("$(dirname "$0")/apt-backports-entry.sh" "$codename") || {
                echo "setup: no apt source of $codename found to take ${codename}-backports from" >&2
                exit 1
            }
            echo "$entry" | as_root tee "$list" >/dev/null
        fi
        echo "setup: installing qemu-user from ${codename}-backports for 32-bit programs"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
            -t "${codename}-backports" qemu-user >/dev/null
    fi
    if [ ! -e /proc/sys/fs/binfmt_misc/register ]; then
        as_root mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
    fi
    if [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ] &&
       ! grep -q "interpreter $qemu\$" /proc/sys/fs/binfmt_misc/qemu-i386; then
        echo -1 | as_root tee /proc/sys/fs/binfmt_misc/qemu-i386 >/dev/null
    fi
    if [ ! -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then
        # F: the interpreter is opened now, so it also serves other mount namespaces.
        printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$qemu"':F' |
            as_root tee /proc/sys/fs/binfmt_misc/register >/dev/null
    fi
    /lib/ld-linux.so.2 --version >/dev/null 2>&1 || {
        echo "setup: 32-bit programs still cannot run on this machine" >&2
        exit 1
    }
fi
