#!/bin/sh
# run-reference.sh run WINE64 PROGRAM.exe
#   runs a self-checking program under the reference Direct3D 9; its status is the test's.
# run-reference.sh compare WINE64 PROGRAM.exe OURS
#   runs both builds of a scenes program and compares their "name argb" lines,
#   each channel within 2 (a few scenes are known to differ, listed below).
set -eu
mode=$1 wine=$2 exe=$3
prefix=$(mktemp -d)
# The prefix goes once Wine's server for it has finished writing there.
cleanup() {
    WINEPREFIX="$prefix" "$(dirname "$wine")/wineserver" -w 2>/dev/null || true
    rm -rf "$prefix" || true
}
trap cleanup EXIT
# The program's own status, its lines without carriage returns in reference.txt.
reference() {
    status=0
    WINEPREFIX="$prefix" WINEDEBUG=-all xvfb-run -a "$wine" "$exe" > "$prefix/raw.txt" 2>/dev/null || status=$?
    tr -d '\r' < "$prefix/raw.txt" > "$prefix/reference.txt"
    cat "$prefix/reference.txt"
    return $status
}
if [ "$mode" = run ]; then
    reference
    exit $?
fi
ours=$4
reference > /dev/null
"$ours" > "$prefix/ours.txt" 2>/dev/null
# PREMODULATE: the reference passes the current colour on; we modulate with
# the next stage's texture as the operation is described.
# Where the reference is known to part from Direct3D 9, which we follow:
# - it clears every target within target 0's size, Direct3D 9 each within its own;
# - it claims CLIPTLVERTS and clips pretransformed depth beyond 1, a device
#   without that cap (ours) never clips it;
# - with FOGSTART equal to FOGEND it fogs only beyond them, Direct3D 9 fogs fully.
# StretchRect into an off-screen plain surface: the reference also takes a
# scaled copy and one from a render target; Direct3D 9 refuses both.
# Software vertex processing: the reference keeps the hardware's 256 float
# constants; Direct3D 9 addresses 8192. The reference also switches a
# hardware device to software processing, makes a device without a way of
# processing vertices, and leaves a back buffer count of 4 as it was, where
# Direct3D 9 refuses the first two and corrects the count to 3.
known="premodulate stretch-plain-to-plain-scaled stretch-target-to-plain mixed-software-constant-8191"
known="$known hardware-set-software create-without-processing-flag create-four-back-buffers-corrected"
known="$known clear-large-second-target pretransformed-beyond-one fog-start-equals-end"
awk -v known="$known" '
    function hex(text,    i, value) {
        value = 0
        for (i = 1; i <= length(text); i++) value = value * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
        return value
    }
    NR == FNR { reference[$1] = $2; next }
    {
        seen[$1] = 1
        if (index(" " known " ", " " $1 " ")) next
        if (!($1 in reference)) { print "only ours: " $0; bad = 1; next }
        for (shift = 0; shift < 8; shift += 2) {
            a = hex(substr($2, shift + 1, 2)); b = hex(substr(reference[$1], shift + 1, 2))
            if (a - b > 2 || b - a > 2) { print $1 ": ours " $2 ", reference " reference[$1]; bad = 1; break }
        }
    }
    END {
        for (name in reference) if (!(name in seen)) { print "only the reference: " name; bad = 1 }
        exit bad
    }' "$prefix/reference.txt" "$prefix/ours.txt"
