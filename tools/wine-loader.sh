#!/usr/bin/env bash
# Starts a Windows program with the Wine loader of its own bitness. Going
# through the 32-bit loader for a 64-bit program costs a second start where
# 32-bit code is emulated.
set -eu
exe=${1:?program}
[ -f "$exe" ] || exe=$(command -v "$exe" 2>/dev/null || echo "$exe")
loader=/usr/lib/wine/wine64
# PE header: e_lfanew at 0x3C, then "PE\0\0" and the machine word.
if [ -f "$exe" ]; then
    pe=$(od -An -t u4 -j 60 -N 4 "$exe" | tr -d ' ')
    machine=$(od -An -t x2 -j $((pe + 4)) -N 2 "$exe" | tr -d ' ')
    [ "$machine" = "014c" ] && loader=/usr/lib/wine/wine
fi
# The Japanese locale makes the ANSI code page 932, as on a Japanese Windows;
# no glibc locale needs to be generated for that.
exec env LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8 "$loader" "$@"
