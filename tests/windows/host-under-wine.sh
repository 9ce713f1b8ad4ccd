#!/usr/bin/env bash
# Runs the Windows build's tarvine.exe under Wine in fresh run folders and
# checks what it prints and logs:
#   no driver        status 1, the banner, then the loader's two lines, in log.txt too
#   the test driver  its log lines: a missing module and one that is no DLL
#                    refused with the loader's lines, the control interface
#                    found through the host's export, C99 formats in the log
#   hlsl_probe       D3DX's HLSL compile through d3dcompiler_47.dll, and
#                    the error where that DLL is missing
#   sound_probe      the demo's music decoded through our BASS
# Usage: tests/windows/host-under-wine.sh BUILD_DIR DATA_DIR (the run folder's data/)
set -euo pipefail
build=$(cd "$1" && pwd)
data=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvine-wine.XXXXXX")
trap 'rm -rf "$work"' EXIT
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
failures=0
# Every run under Wine has two minutes: a hang fails its check instead of the whole step.

check() {   # check NAME EXPECTED ACTUAL
  if [ "$2" == "$3" ]; then
    echo "ok: $1"
  else
    echo "FAILED: $1"; echo "  expected: $(printf '%q' "$2")"; echo "  actual:   $(printf '%q' "$3")"
    failures=$((failures + 1))
  fi
}

run_folder() {   # run_folder NAME: a run folder with the host and the platform library
  local dir=$work/$1
  mkdir -p "$dir/fx"
  cp "$build/tarvine.exe" "$build/tarvine_platform.dll" "$dir/"
  echo "$dir"
}

wineboot -i >/dev/null 2>&1 || true

# No driver.
dir=$(run_folder missing)
out=$(cd "$dir" && timeout 120 wine tarvine.exe 2>/dev/null) && status=0 || status=$?
check "a run without a driver is a failure (status 1), as on Linux" 1 "$status"
check "its banner names the build" 1 "$(printf '%s\n' "$out" | head -1 | grep -Ec '^Tarvine \(Build: [0-9]{2}:[0-9]{2}:[0-9]{2} [A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}\)')"
check "it prints the loader's two lines" $'loadlibrary: fx/demoxml.dll\r\nERROR loadlibrary: fx/demoxml.dll not found\r' \
  "$(printf '%s\n' "$out" | tail -2)"
check "log.txt holds them, line ends and all" 0 \
  "$(cmp -s <(printf 'loadlibrary: fx/demoxml.dll\r\nERROR loadlibrary: fx/demoxml.dll not found\r\n') "$dir/log.txt"; echo $?)"

# The test driver as fx/demoxml.dll.
dir=$(run_folder driver)
cp "$build/tests/modules/wine_driver.dll" "$dir/fx/demoxml.dll"
printf 'not a library\n' >"$dir/fx/broken.dll"
(cd "$dir" && timeout 120 wine tarvine.exe >/dev/null 2>&1) && status=0 || status=$?
check "a run with the test driver ends with status 0" 0 "$status"
log=$(tr -d '\r' <"$dir/log.txt")
check "the driver's log lines" "loadlibrary: fx/demoxml.dll
wine driver: modules 0
loadlibrary: fx/missing.dll
ERROR loadlibrary: fx/missing.dll not found
loadlibrary: fx/broken.dll
ERROR loadlibrary: fx/broken.dll not found" "$(printf '%s\n' "$log" | head -6)"
check "the refused module gives a reason" 1 "$(printf '%s\n' "$log" | grep -c '^ERROR loadlibrary: fx/broken.dll: ')"
check "both loads answer 0 and load nothing" 1 "$(printf '%s\n' "$log" | grep -c '^wine driver: results 0 0, modules 0$')"
check "the control interface is found through the host's export" 1 "$(printf '%s\n' "$log" | grep -c '^wine driver: control [1-9]')"
check "the log takes C99 formats" 1 "$(printf '%s\n' "$log" | grep -c '^wine driver: 64-bit pointers$')"

# D3DX's HLSL through the system's compiler (Wine's own d3dcompiler_47).
# Wine 8's compiler does not call user-defined functions yet: the shared
# file holds a macro.
dir=$(run_folder hlsl)
cp "$build/tests/hlsl_probe.exe" "$dir/"
printf '#define SHADE(uv) float4(uv, 0.5, 1.0)\n' >"$dir/common.hlsl"
printf '#include "common.hlsl"\nfloat4 tint;\nfloat4 main(float2 uv : TEXCOORD0) : COLOR { return tint * SHADE(uv); }\n' \
  >"$dir/pixel.hlsl"
printf 'float4 tint;\nfloat4 main(float4 p : POSITION) : POSITION { return p * tint; }\n' >"$dir/vertex.hlsl"
printf 'float4 main( : COLOR { return 1; }\n' >"$dir/broken.hlsl"
# Wine's console may add a blank line of its own.
probe() { (cd "$dir" && "$@" 2>/dev/null | tr -d '\r' | sed '/^[[:space:]]*$/d') || true; }
check "a pixel shader with an include compiles to ps_2_0 bytecode with its constant table" \
  $'version ffff0200\nconstants 1\ntint found' "$(probe timeout 120 wine hlsl_probe.exe pixel.hlsl ps_2_0)"
check "a vertex shader compiles to vs_2_0 bytecode" \
  $'version fffe0200\nconstants 1\ntint found' "$(probe timeout 120 wine hlsl_probe.exe vertex.hlsl vs_2_0)"
check "a syntax error comes back as the compiler's message, the file named" 1 \
  "$(probe timeout 120 wine hlsl_probe.exe broken.hlsl ps_2_0 | grep -c '^failed: broken.hlsl:1:')"
check "without d3dcompiler_47.dll the compile fails with a line that says so" 1 \
  "$(WINEDLLOVERRIDES="$WINEDLLOVERRIDES;d3dcompiler_47=" probe timeout 120 wine hlsl_probe.exe pixel.hlsl ps_2_0 |
     grep -c "^failed: ERROR pixel.hlsl:1:1: HLSL needs the system's shader compiler, d3dcompiler_47.dll, which cannot be loaded")"

# The sound: the demo's music decoded by libopenmpt through our BASS, as
# on Linux (the same length and bytes: 46.1 s, 8128512 bytes at 44.1 kHz).
dir=$(run_folder sound)
cp "$build/tests/sound_probe.exe" "$data/music/demo.mod" "$dir/"
printf 'not music\n' >"$dir/broken.mod"
sound=$(probe timeout 120 wine sound_probe.exe demo.mod)
check "the demo's music decodes to its end and is not silence" 1 \
  "$(printf '%s\n' "$sound" | grep -c '^audible$')"
seconds=$(printf '%s\n' "$sound" | sed -n 's/^seconds //p')
bytes=$(printf '%s\n' "$sound" | sed -n 's/^decoded //p')
check "the bytes decoded are the length reported (16-bit stereo at 44.1 kHz)" 1 \
  "$(awk -v s="${seconds:-0}" -v b="${bytes:-0}" 'BEGIN { d = b / 176400 - s; print (s > 0 && d < 0.06 && d > -0.06) }')"
check "a file that is no music is refused with BASS_ERROR_FILEFORM" "failed: BASS_MusicLoad 41" \
  "$(probe timeout 120 wine sound_probe.exe broken.mod)"

[ $failures -eq 0 ] && echo "host-under-wine: all passed" || { echo "host-under-wine: $failures failed"; exit 1; }
