#!/usr/bin/env bash
# Soak of the working loop: the bundled demo looping (--loop 0 46) with the
# overlay, offscreen with the dummy sound driver, a sync editor connected
# (sync-editor.py: keys set and deleted a few times a second, a save every
# half minute), the script saved as a text editor saves it every few seconds
# (edit-script.py: an effect renamed, or a parameter changed) and, now and
# then, a module rebuilt (a build's fx/*.dll copied over the run's). Every
# SAMPLE_EVERY seconds it prints the host's resident and peak memory (VmRSS,
# VmHWM) and the kernel's effect places (used, and the table's high-water
# mark, read by gdb from a build with debug information; "-" without), then
# the counts of the run: saves, reloads, rebuilds, the editor's keys and
# saves, the log's errors and warnings, and the exit status.
#   bench/soak/working-soak.sh [BUILD_FOLDER] [SECONDS] [SAMPLE_EVERY] [SAVE_EVERY] [REBUILD_EVERY]
# defaults: build 3600 60 5 240. The kernel holds 32 modules and the demo
# loads 13, so at most MAX_REBUILDS (default 16) rebuilds are made. KEEP=1
# leaves the run folder (its log.txt, run.out, the editor's stats) in /tmp.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../../build}")
seconds=${2:-3600}
every=${3:-60}
save_every=${4:-5}
rebuild_every=${5:-240}
max_rebuilds=${MAX_REBUILDS:-16}
source "$here/run-folder.sh"

folder=$(mktemp -d /tmp/tarvine-working-soak-XXXXXX)
editor=""
host=""
finish() {
  [ -n "$host" ] && kill -TERM "$host" 2>/dev/null || true
  [ -n "$editor" ] && kill -TERM "$editor" 2>/dev/null || true
  wait 2>/dev/null || true
  if [ "${KEEP:-0}" = 1 ]; then echo "run folder kept: $folder"; else rm -rf "$folder"; fi
}
trap finish EXIT
lay_out_run_folder "$build" "$folder"
cd "$folder"

python3 "$here/sync-editor.py" editor.port editor.stats &
editor=$!
for _ in $(seq 50); do [ -s editor.port ] && break; sleep 0.1; done
port=$(cat editor.port)
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  ./tarvine demo.xml --loop 0 46 --overlay --sync "127.0.0.1:$port" >run.out 2>&1 &
host=$!

# "USED HIGH" of the kernel's effect table.
places_of() {
  local line
  line=$(gdb -p "$1" -batch -nx -x "$here/effect-places.gdb" 2>/dev/null | awk '/^places / {print $2, $3}') || true
  echo "${line:-- -}"
}
count() { grep -c -- "$1" "$2" 2>/dev/null || true; }
stat_of() { awk -v k="$1" '$1 == k {v = $2} END {print v + 0}' editor.stats 2>/dev/null || echo 0; }

# The start is the first frame played with the editor connected: loading done.
for _ in $(seq 600); do
  grep -q "sync: connected" log.txt 2>/dev/null && break
  kill -0 "$host" 2>/dev/null || break
  sleep 0.1
done
sleep 2

modules=($(sed -n 's|.*<module file="\(fx/[^"]*\)".*|\1|p' demo.xml))
step=0
rebuilds=0
next_sample=0
next_save=$save_every
next_rebuild=$rebuild_every
printf "%7s %9s %9s %6s %5s %8s %8s %10s %9s\n" seconds rss_kib hwm_kib places high reloads rebuilds sync_saves keys_sent
start=$(date +%s)
while kill -0 "$host" 2>/dev/null; do
  now=$(( $(date +%s) - start ))
  if [ "$now" -ge "$next_sample" ] || [ "$now" -ge "$seconds" ]; then
    read -r rss hwm <<<"$(memory_of "$host")"
    read -r used high <<<"$(places_of "$host")"
    [ -z "${first:-}" ] && first="$rss $hwm $used $high"
    last="$rss $hwm $used $high"
    printf "%7d %9s %9s %6s %5s %8s %8s %10s %9s\n" "$now" "$rss" "$hwm" "$used" "$high" \
      "$(count 'reload: demo.xml read again' log.txt)" "$(count ' rebuilt, ' log.txt)" \
      "$(count 'sync: the tracks are saved in demo.xml' log.txt)" "$(( $(stat_of keys_set) + $(stat_of keys_deleted) ))"
    next_sample=$(( next_sample + every ))
  fi
  [ "$now" -ge "$seconds" ] && break
  if [ "$now" -ge "$next_save" ]; then
    python3 "$here/edit-script.py" demo.xml "$step" >>edits.txt
    step=$(( step + 1 ))
    next_save=$(( next_save + save_every ))
  fi
  if [ "$now" -ge "$next_rebuild" ] && [ "$rebuilds" -lt "$max_rebuilds" ]; then
    module=${modules[$(( rebuilds % ${#modules[@]} ))]}
    cp "$build/$module" "$module"   # in place, as a build copied over it
    rebuilds=$(( rebuilds + 1 ))
    next_rebuild=$(( next_rebuild + rebuild_every ))
  fi
  sleep 0.2
done
sleep 1   # the last save's reload
ended=$(( $(date +%s) - start ))
kill -0 "$host" 2>/dev/null || echo "the host ended by itself after $ended s (see run.out and log.txt)"
kill -TERM "$host" 2>/dev/null || true   # SIGTERM closes the window: a clean end
wait "$host" && status=0 || status=$?
host=""
kill -TERM "$editor" 2>/dev/null || true
wait "$editor" 2>/dev/null || true
editor=""

read -r rss0 hwm0 used0 high0 <<<"${first:-- - - -}"
read -r rss1 hwm1 used1 high1 <<<"${last:-- - - -}"
echo
echo "                 start      end"
printf "rss_kib      %9s %9s\n" "$rss0" "$rss1"
printf "hwm_kib      %9s %9s\n" "$hwm0" "$hwm1"
printf "places used  %9s %9s   (table high-water mark %s, then %s, of 128)\n" "$used0" "$used1" "$high0" "$high1"
echo "script saves: $step ($(count '^renamed' edits.txt) renames, $(count '^set' edits.txt) parameter changes)"
echo "reloads: $(count 'reload: demo.xml read again' log.txt) read again, $(count 'has errors; the show goes on' log.txt) refused;" \
     "modules rebuilt: $(count ' rebuilt, ' log.txt) of $rebuilds copied"
echo "sync editor: $(stat_of connections) connections, $(stat_of tracks_asked) tracks asked, $(stat_of keys_set) keys set," \
     "$(stat_of keys_deleted) deleted, $(stat_of saves) saves asked, $(stat_of send_failures) sends failed"
echo "sync saves: $(count 'sync: the tracks are saved in demo.xml' log.txt) written, $(count 'sync: no track changed' log.txt) unchanged," \
     "$(count 'the tracks are saved in demo.xml.tracks.xml' log.txt) beside, $(count '^ERROR sync' log.txt) refused"
echo "log: $(count '^ERROR' log.txt) ERROR lines, $(count '^WARNING' log.txt) WARNING lines," \
     "$(count 'could not be made' log.txt) reloads with effects not made"
grep -- '^ERROR' log.txt | sort | uniq -c | sort -rn | head -5 || true
echo "exit status $status"
