#!/usr/bin/env bash
# Plays the bundled demo with the Windows build under Wine (on Xvfb) and with
# the Linux build, takes a --shot of each at the same times and prints the
# difference of each pair (mean absolute difference per channel, PSNR);
# then the sync client through Winsock against a sync editor of ours.
# Wine 8's d3dcompiler_47 does not build the demo's two .fx effects (it has
# no uniform initializers and no tex2D), so both builds play the script
# without them: the times chosen lie outside their part of the show anyway.
# A pair fails when its PSNR falls below the tolerance (TARVINE_WINE_MIN_PSNR,
# 20 dB by default): the two Direct3D 9 implementations rasterise and filter
# on their own, not alike to the bit. Under Wine the textures D3DX loads
# from files (the emblem, the knot's) are not drawn yet: the times where
# they are on screen are measured and printed, not held to the tolerance.
# Usage: tests/windows/demo-under-wine.sh WINDOWS_RUN_FOLDER LINUX_BUILD_DIR
set -euo pipefail
windows=$(cd "$1" && pwd)
linux=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
minimum=${TARVINE_WINE_MIN_PSNR:-20}
times=(2 8 14 20 26)
held=" 8 14 "   # the times held to the tolerance
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvine-wine-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# The script without the two shader effects and their entries.
without_fx() {
  sed -e '/<effect class="fx\.\(rings\|equalizer\)"/,/<\/effect>/d' \
      -e '/effect="\(rings\|equalizer\)"/d' "$1" >"$2"
}

mkdir -p "$work/windows" "$work/linux/fx"
cp -r "$windows/." "$work/windows/"
without_fx "$windows/demo.xml" "$work/windows/demo.xml"
cp "$linux/tarvine" "$linux/libtarvine_platform.so" "$linux/tarvine-shader-worker" "$work/linux/"
cp "$linux"/fx/*.dll "$work/linux/fx/"
cp -r "$linux/data" "$work/linux/"
without_fx "$linux/demo.xml" "$work/linux/demo.xml"

# A fresh prefix is made in full before the first run: a device asked for
# while Wine still sets it up is refused.
wineboot -i >/dev/null 2>&1 || true
wineserver -w || true

failures=0
for t in "${times[@]}"; do
  (cd "$work/windows" && timeout 180 xvfb-run -a -s "-screen 0 1280x1024x24" \
     wine tarvine.exe demo.xml --shot "$t" "wine-$t.png" >/dev/null 2>&1) || true
  (cd "$work/linux" && SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen timeout 180 \
     ./tarvine demo.xml --shot "$t" "linux-$t.png" >/dev/null 2>&1) || true
  if [ ! -s "$work/windows/wine-$t.png" ] || [ ! -s "$work/linux/linux-$t.png" ]; then
    echo "FAILED: a still at $t s from both builds (Wine's log:)"
    grep -v '^loadlibrary' "$work/windows/log.txt" | head -5 || true
    failures=$((failures + 1))
    continue
  fi
  read -r mean psnr < <(python3 "$here/compare-shots.py" "$work/windows/wine-$t.png" "$work/linux/linux-$t.png")
  if [ "${held/ $t /}" = "$held" ]; then
    echo "measured: the still at $t s: mean difference $mean of 255, PSNR $psnr dB (textures from files missing under Wine)"
  elif [ "$psnr" = inf ] || python3 -c "import sys; sys.exit(0 if float('$psnr') >= $minimum else 1)"; then
    echo "ok: the still at $t s agrees: mean difference $mean of 255, PSNR $psnr dB"
  else
    echo "FAILED: the still at $t s: mean difference $mean of 255, PSNR $psnr dB (below $minimum dB)"
    failures=$((failures + 1))
  fi
done
# The sync client through Winsock: it greets an editor and asks for the
# script's tracks, as the Linux build does.
python3 "$here/sync-editor.py" >"$work/editor.out" &
editor=$!
for _ in $(seq 50); do [ -s "$work/editor.out" ] && break; sleep 0.1; done
port=$(head -1 "$work/editor.out")
(cd "$work/windows" && timeout 180 xvfb-run -a -s "-screen 0 1280x1024x24" \
   wine tarvine.exe demo.xml --sync "127.0.0.1:$port" --start 36 >/dev/null 2>&1) || true
wait "$editor" || true
if [ "$(sed -n 2p "$work/editor.out")" = "hello, synctracker!" ] && [ "$(sed -n '3,$p' "$work/editor.out" | wc -l)" -gt 0 ] &&
   grep -q "^sync: connected to the sync editor at 127.0.0.1:$port" "$work/windows/log.txt"; then
  echo "ok: the sync client greets an editor through Winsock and asks for $(sed -n '3,$p' "$work/editor.out" | wc -l) tracks"
else
  echo "FAILED: the sync client under Wine (the editor heard:)"; sed -n '2,4p' "$work/editor.out"
  failures=$((failures + 1))
fi
[ "${TARVINE_KEEP_SHOTS:-}" ] && cp "$work"/windows/wine-*.png "$work"/linux/linux-*.png "$TARVINE_KEEP_SHOTS"/ 2>/dev/null
[ $failures -eq 0 ] || { echo "demo-under-wine: $failures failed"; exit 1; }
