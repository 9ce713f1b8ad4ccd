# Sourced by the soak scripts: lays out a run folder of the build in $1
# (tarvine, its platform library and shader compiler worker, fx/, data/,
# demo.xml), as script/demo does.
lay_out_run_folder() {
  local build=$1 folder=$2
  mkdir -p "$folder/fx" "$folder/data"
  cp "$build/tarvine" "$build/libtarvine_platform.so" "$build/tarvine-shader-worker" "$folder/"
  cp "$build"/fx/*.dll "$folder/fx/"
  cp -r "$build/data/." "$folder/data/"
  cp "$build/demo.xml" "$folder/demo.xml"
}

# The resident and peak memory of a process, in KiB: "RSS HWM".
memory_of() {
  awk '/^VmRSS:/ {rss = $2} /^VmHWM:/ {hwm = $2} END {print rss, hwm}' "/proc/$1/status" 2>/dev/null
}
