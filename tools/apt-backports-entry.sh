#!/usr/bin/env bash
# Prints the apt source line of the <codename>-backports suite, taken from the
# machine's own apt configuration: the URI (and its key ring, when the entry
# names one) of the entry that serves the release's main suite, so that the
# backports follow whatever mirror the machine is set up with.
#
#   apt-backports-entry.sh [codename]
#
# The codename defaults to the running release's. APT_SOURCES_LIST and
# APT_SOURCES_PARTS name other places to read (the set-up's tests do so).
# Exits 1 and prints nothing when no entry serves the release.
set -euo pipefail

codename=${1:-$(. /etc/os-release && echo "$VERSION_CODENAME")}
list=${APT_SOURCES_LIST:-/etc/apt/sources.list}
parts=${APT_SOURCES_PARTS:-/etc/apt/sources.list.d}

# One candidate per line, URI <tab> key ring or "-", in the order apt reads
# its sources: sources.list, then the files of sources.list.d by name.
deb822() {
    awk -v want="$codename" '
        function flush() {
            if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " want " ") &&
                enabled != "no" && uris != "") {
                split(uris, u, " ")
                print u[1] "\t" (signed ~ /^\// ? signed : "-")
            }
            types = suites = uris = signed = enabled = ""
        }
        /^[ \t]*#/ { next }
        /^[ \t]*$/ { flush(); next }
        /^[ \t]/ { next }   # continuation lines (an inline key) hold no field used here
        {
            field = tolower($0); sub(/:.*/, "", field)
            value = $0; sub(/^[^:]*:[ \t]*/, "", value); sub(/[ \t]+$/, "", value)
            gsub(/[ \t]+/, " ", value)
            if (field == "types") types = value
            else if (field == "suites") suites = value
            else if (field == "uris") uris = value
            else if (field == "signed-by") signed = value
            else if (field == "enabled") enabled = tolower(value)
        }
        END { flush() }
    ' "$1"
}

one_line() {
    awk -v want="$codename" '
        /^[ \t]*#/ || NF < 3 || $1 != "deb" { next }
        {
            signed = "-"; i = 2
            if ($2 ~ /^\[/) {
                options = ""
                for (; i <= NF; i++) {
                    options = options " " $i
                    if ($i ~ /\]$/) { i++; break }
                }
                if (match(options, /signed-by=[^] ]+/))
                    signed = substr(options, RSTART + 10, RLENGTH - 10)
            }
            if (i + 1 <= NF && $(i + 1) == want) print $i "\t" signed
        }
    ' "$1"
}

candidates() {
    local f
    [ -f "$list" ] && one_line "$list"
    for f in "$parts"/*; do
        [ -f "$f" ] || continue
        case $f in
        # The set-up's own entry is derived, never a source.
        */veltrane-backports.list) ;;
        *.list) one_line "$f" ;;
        *.sources) deb822 "$f" ;;
        esac
    done
}

entry=$(candidates | sed -n 1p)
[ -n "$entry" ] || exit 1
uri=${entry%%$'\t'*}
signed=${entry#*$'\t'}
if [ "$signed" != "-" ]; then
    echo "deb [signed-by=$signed] $uri $codename-backports main"
else
    echo "deb $uri $codename-backports main"
fi
