#!/usr/bin/env bash
# Peak memory of a capture of the bundled demo's timeline stretched to the
# given length (the music ends at 46 s; the rest is drawn with silence),
# through ffmpeg, at a low rate so that a long capture runs in minutes. The
# host's peak resident size (VmHWM) must not grow with the capture's length.
#   bench/soak/capture-memory.sh [BUILD_FOLDER] [SECONDS ...]   (default 60 600)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../../build}")
shift || true
lengths=("${@:-60 600}")
[ $# -eq 0 ] && lengths=(60 600)
rate=${RATE:-5}
source "$here/run-folder.sh"

folder=$(mktemp -d /tmp/tarvine-capture-memory-XXXXXX)
trap 'rm -rf "$folder"' EXIT
lay_out_run_folder "$build" "$folder"
cd "$folder"
echo "seconds rate host_peak_kib video_bytes wall_seconds"
for length in "${lengths[@]}"; do
  sed "s/<timeline end=\"46\">/<timeline end=\"$length\">/" demo.xml >long.xml
  begin=$(date +%s)
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./tarvine long.xml --capture out.mkv --rate "$rate" >run.out 2>&1 &
  host=$!
  peak=0
  while kill -0 "$host" 2>/dev/null; do
    read -r _ hwm <<<"$(memory_of "$host")" || true
    [ -n "${hwm:-}" ] && [ "$hwm" -gt "$peak" ] && peak=$hwm
    sleep 0.2
  done
  wait "$host" || true
  echo "$length $rate $peak $(stat -c %s out.mkv 2>/dev/null || echo 0) $(( $(date +%s) - begin ))"
  grep -q "capture: wrote out.mkv" run.out || { echo "the capture failed:"; tail -5 run.out; }
  rm -f out.mkv
done
