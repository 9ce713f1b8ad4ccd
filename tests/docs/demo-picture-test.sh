#!/usr/bin/env bash
# demo-picture-test.sh BUILD_DIR SOURCE_DIR
#
# docs/demo.png must show the bundled demo as it plays now: the frame the
# README's recipe makes (--shot at the same time, in a run folder of the
# build) is compared with it, and a PSNR below the threshold fails. Small
# differences of the renderer (another Mesa, another CPU) stay above it; a
# changed effect, caption or camera falls far below.
set -euo pipefail
build=$1 source=$2
time=19.5
threshold=35
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ln -s "$build/tarvine" "$build/fx" "$build/data" "$build/demo.xml" "$work/"
(cd "$work" && SDL_AUDIODRIVER=dummy timeout 120 ./tarvine demo.xml --shot "$time" shot.png >run.out 2>&1) ||
  { echo "FAIL: the shot did not run: $(tail -5 "$work/run.out")"; exit 1; }
report=$(ffmpeg -hide_banner -nostdin -i "$work/shot.png" -i "$source/docs/demo.png" \
  -lavfi "[0:v]format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr" -f null - 2>&1 | grep 'PSNR' || true)
psnr=$(sed -n 's/.*average:\([0-9.inf]*\).*/\1/p' <<<"$report")
[ -n "$psnr" ] || { echo "FAIL: no PSNR from ffmpeg: $report"; exit 1; }
if [ "$psnr" != inf ] && awk -v p="$psnr" -v t="$threshold" 'BEGIN { exit !(p < t) }'; then
  echo "FAIL: docs/demo.png is out of date (PSNR $psnr dB against the frame at $time s, below $threshold):"
  echo "      cmake --build build --target demo && (cd build && ./tarvine demo.xml --shot $time ../docs/demo.png)"
  exit 1
fi
echo "ok: docs/demo.png against the frame at $time s: PSNR $psnr dB"
