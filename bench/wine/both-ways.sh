#!/usr/bin/env bash
# The same Direct3D 9 program (BothWays.cpp) through the platform library and
# through Wine's Direct3D 9, under one Xvfb on the same Mesa, in turns: each
# round runs ours, then Wine's, pinned to the same cores, with Mesa's shader
# cache off on both sides. After the rounds it prints, per scene, the median
# over rounds of each side's median ms/frame and the ratio ours / Wine's as
# min / median / max over rounds; with PLAIN_GL=1 each round also runs the
# plain-OpenGL comparisons of bench/d3d9 under the same display.
#   bench/wine/both-ways.sh [BUILD_FOLDER] [ROUNDS]
#   PIN=2,3 (cores), SCENE=mesh (one scene), PLAIN_GL=1
# Needs Wine (wine64) and mingw-w64 (x86_64-w64-mingw32-g++) and Xvfb; skips
# with a message where one is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../../build}")
rounds=${2:-5}
pin=${PIN:-2,3}
scene=${SCENE:-}

skip() {
    echo "both-ways: skipped: $1" >&2
    exit 0
}
command -v wine >/dev/null || skip "no Wine (apt-get install wine wine64)"
command -v x86_64-w64-mingw32-g++ >/dev/null || skip "no mingw-w64 (apt-get install g++-mingw-w64-x86-64)"
command -v Xvfb >/dev/null || skip "no Xvfb (apt-get install xvfb)"
ours="$build/bench/d3d9_both_ways"
[ -x "$ours" ] || { echo "both-ways: $ours is not built (ninja -C $build bench/d3d9_both_ways)" >&2; exit 1; }

work=$(mktemp -d /tmp/tarvine-both-ways-XXXXXX)
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

x86_64-w64-mingw32-g++ -O2 -std=c++17 -static -o "$work/both_ways.exe" "$here/BothWays.cpp" -ld3d9

# A display of its own, its number chosen by Xvfb.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "both-ways: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
export MESA_SHADER_CACHE_DISABLE=true SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# Wine's prefix is made once and kept beside the build.
export WINEPREFIX="$build/bench/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -d "$WINEPREFIX" ] || wine wineboot -i >/dev/null 2>&1 || true

results="$work/results"
for round in $(seq "$rounds"); do
    taskset -c "$pin" "$ours" $scene | sed "s/^/ours $round /" >>"$results"
    taskset -c "$pin" wine "$work/both_ways.exe" $scene 2>/dev/null | tr -d '\r' | sed "s/^/wine $round /" >>"$results"
    if [ "${PLAIN_GL:-0}" = 1 ]; then
        for bench in "d3d9_buffer_bench --benchmark_filter=InTurns" "d3d9_shader_switch_bench --benchmark_filter=InTurns"; do
            taskset -c "$pin" $build/bench/$bench 2>/dev/null | grep -o '^BM_[A-Za-z]*\(/lit:[01]\)\?\|device_ms=[0-9.]*\|plain_gl_ms=[0-9.]*\|ratio=[0-9.]*' |
                paste -sd' ' | sed 's/ BM_/\nBM_/g' | sed "s/^/plain-gl $round /" >>"$results" || true
        done
    fi
    echo "round $round of $rounds done" >&2
done

awk '
function sortd(a, n,   i, j, t) { for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j-1] > a[j]; j--) { t = a[j]; a[j] = a[j-1]; a[j-1] = t } }
function med(list,   a, n) { n = split(list, a, " "); sortd(a, n); return a[int((n + 1) / 2)] }
function spread(list,   a, n) { n = split(list, a, " "); sortd(a, n); return sprintf("%.2f / %.2f / %.2f", a[1], a[int((n + 1) / 2)], a[n]) }
$1 == "ours" || $1 == "wine" { ms[$1, $4] = ms[$1, $4] " " $5; if ($6 == "create") cr[$1, $4] = cr[$1, $4] " " $7; at[$1, $2, $4] = $5; seen[$4] = 1; order[++count] = $4 }
$1 == "plain-gl" { for (i = 4; i <= NF; i++) { split($i, kv, "="); if (kv[1] == "ratio") gl[$3] = gl[$3] " " kv[2] } }
END {
    printf "%-8s %12s %12s %22s\n", "scene", "wine ms", "ours ms", "ratio min/med/max"
    for (k = 1; k <= count; k++) {
        s = order[k]; if (done[s]++) continue
        ratios = ""
        for (r = 1; r <= 1000; r++) if (("ours", r, s) in at && ("wine", r, s) in at && at["wine", r, s] > 0) ratios = ratios " " at["ours", r, s] / at["wine", r, s]
        printf "%-8s %12.2f %12.2f %22s\n", s, med(ms["wine", s]), med(ms["ours", s]), spread(ratios)
        if (("ours", s) in cr) printf "%-8s %12.3f %12.3f   (create calls alone, ms a pair)\n", "", med(cr["wine", s]), med(cr["ours", s])
    }
    for (b in gl) printf "plain GL, ours / GL ratio min/med/max, %s: %s\n", b, spread(gl[b])
}' "$results"
