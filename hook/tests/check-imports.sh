#!/usr/bin/env bash
# Fails when the hook library imports anything but the system DLLs it may
# use, when its shared section is not shared, or when it grows past 64 KB.
set -eu
objdump=${1:?objdump}
dll=${2:?dll}
dump=$("$objdump" -p -h "$dll")
imports=$(printf '%s\n' "$dump" | sed -n 's/^\s*DLL Name: //p' | tr 'a-z' 'A-Z' | sort -u)
echo "imports:" $imports
status=0
for name in $imports; do
    case "$name" in
    KERNEL32.DLL | USER32.DLL | IMM32.DLL | WINMM.DLL | MSVCRT.DLL) ;;
    *) echo "not a system DLL: $name"; status=1 ;;
    esac
done
if ! printf '%s\n' "$dump" | grep -A1 -E '^\s*[0-9]+\s+GRAPNL_A' | grep -q SHARED; then
    echo "section GRAPNL_A missing or not shared"; status=1
fi
size=$(stat -c %s "$dll")
echo "size: $size bytes"
[ "$size" -lt 65536 ] || { echo "larger than 64 KB"; status=1; }
exit $status
