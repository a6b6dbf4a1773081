#!/usr/bin/env bash
# Fails when the hook library imports anything but the system DLLs it may
# use, when its shared section is not shared, when it grows past 64 KB, when
# it exports anything but its interface (the test build's fault seam must stay
# out of it), or, in the 64-bit build, when the function table (.pdata) does
# not cover every export and every hook procedure: without unwind data an
# exception below these frames ends the host process.
#   check-imports.sh OBJDUMP DLL MAP [TEST_BUILD_DLL]
set -eu
objdump=${1:?objdump}
dll=${2:?dll}
map=${3:?link map of the dll}
seam=${4:-}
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

# Export names in ordinal order, with their addresses.
export_names() {
    printf '%s\n' "$1" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[\s*[0-9]*\] //p'
}
interface="GetContextMenu GetFocusWnd GetHitWnd GetIme GetMilliSec GetScrollWatch PxDllInit
PxFinit PxHkEnable PxInstallHook PxReadScrollInfo PxRegDisWnd PxRequestMessage SendWmINfo
SetIme SetImeThread SetKillButton SetScrollWatch"
want=$(printf '%s\n' $interface | sort)
got=$(export_names "$dump" | sort)
echo "exports:" $(printf '%s\n' "$got" | wc -l)
if [ "$got" != "$want" ]; then
    echo "exports differ from the interface (< exported, > missing):"
    diff <(printf '%s\n' "$got") <(printf '%s\n' "$want") | grep '^[<>]' || true
    status=1
fi
if [ -n "$seam" ]; then
    if export_names "$("$objdump" -p "$seam")" | grep -qx PxArmWheelFault; then
        echo "test build carries the fault seam: yes"
    else
        echo "test build lacks PxArmWheelFault"; status=1
    fi
fi

# The function table: BeginAddress and EndAddress of each entry.
table=$(printf '%s\n' "$dump" |
    sed -n '/^The Function Table/,/^$/s/^\s*[0-9a-f]*:\s*\([0-9a-f]*\)\s*\([0-9a-f]*\)\s.*/\1 \2/p')
if printf '%s\n' "$dump" | grep -q 'file format pei-x86-64'; then
    base=$(printf '%s\n' "$dump" | sed -n 's/^ImageBase\s*//p')
    # Exports: ordinal index -> address from the export address table.
    declare -A rva
    while read -r index value; do rva[$index]=$value; done < <(printf '%s\n' "$dump" |
        sed -n 's/^\s*\[\s*\([0-9]*\)\] +base\[\s*[0-9]*\] \([0-9a-f]*\) Export RVA$/\1 \2/p')
    entries=()
    while read -r index name; do
        entries+=("$name $(printf '%x' $((16#$base + 16#${rva[$index]})))")
    done < <(printf '%s\n' "$dump" |
        sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[\s*\([0-9]*\)\] \(.*\)/\1 \2/p')
    # The hook procedures are not exported: the link map names them.
    for proc in GetMessageHook CallWndProcHook CallWndRetProcHook KeyboardHook; do
        address=$(grep -E "^\s+0x[0-9a-f]+\s+(_Z[0-9]+)?${proc}([A-Za-z0-9_]*|\(.*\))\s*$" "$map" |
            awk '{print $1}' | head -n1)
        [ -n "$address" ] || { echo "no address for $proc in the link map"; status=1; continue; }
        entries+=("$proc ${address#0x}")
    done
    covered=0
    for entry in "${entries[@]}"; do
        set -- $entry
        a=$((16#$2))
        found=0
        while read -r begin end; do
            [ -n "$begin" ] || continue
            if [ "$a" -ge $((16#$begin)) ] && [ "$a" -lt $((16#$end)) ]; then found=1; break; fi
        done <<<"$table"
        if [ $found -eq 1 ]; then covered=$((covered + 1)); else echo "no unwind data: $1"; status=1; fi
    done
    echo "function table: $(printf '%s\n' "$table" | grep -c .) entries, covers $covered of ${#entries[@]} exports and hook procedures"
fi
exit $status
