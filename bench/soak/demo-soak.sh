#!/usr/bin/env bash
# Soak: the bundled demo's timeline played over and over (--loop 0 46) for
# a while (default 600 s), offscreen with the dummy sound driver, its memory
# sampled every few seconds. A host that leaks shows a resident size that
# keeps climbing; a sound one levels off after the first round.
#   bench/soak/demo-soak.sh [BUILD_FOLDER] [SECONDS] [SAMPLE_EVERY]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../../build}")
seconds=${2:-600}
every=${3:-10}
source "$here/run-folder.sh"

folder=$(mktemp -d /tmp/tarvine-soak-XXXXXX)
trap 'rm -rf "$folder"' EXIT
lay_out_run_folder "$build" "$folder"
cd "$folder"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./tarvine demo.xml --loop 0 46 >/dev/null 2>&1 &
host=$!

echo "seconds rss_kib peak_kib"
start=$(date +%s)
while kill -0 "$host" 2>/dev/null; do
  now=$(( $(date +%s) - start ))
  echo "$now $(memory_of "$host")"
  [ "$now" -ge "$seconds" ] && break
  sleep "$every"
done
kill -TERM "$host" 2>/dev/null || true   # SIGTERM closes the window: a clean end
wait "$host" && status=0 || status=$?
echo "exit status $status"
grep -c '^ERROR' log.txt | sed 's/^/log errors: /' || true
