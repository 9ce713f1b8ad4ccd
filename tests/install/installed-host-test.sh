#!/usr/bin/env bash
# installed-host-test.sh install|package BUILD_DIR SOURCE_DIR
#
# install: `cmake --install` into a scratch prefix.
# package: the Debian package made by CPack, checked by lintian where it is
#          installed (any error fails), unpacked with dpkg -x into a scratch
#          root (its files under usr/), its declared dependencies checked.
# Then, against what was installed: the template effect built out of tree with
# the documented one-line commands (pkg-config) and with find_package(Tarvine),
# a demo folder laid out by tarvine-new (twice: the second run keeps every
# file), a shader demo laid out by tarvine-new --shader, and the demos played
# headless to their end time.
set -euo pipefail
mode=$1 build=$2 source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

case "$mode" in
  install)
    prefix="$work/prefix"
    cmake --install "$build" --prefix "$prefix" >/dev/null ;;
  package)
    (cd "$build" && cpack -G DEB -B "$work/cpack" >/dev/null)
    deb=$(ls "$work"/cpack/tarvine_*_amd64.deb)
    depends=$(dpkg-deb -f "$deb" Depends)
    for needed in libsdl2 libepoxy libopenmpt libexpat libpng libjpeg; do
      [[ "$depends" == *"$needed"* ]] || fail "the package does not declare $needed: $depends"
    done
    if command -v lintian >/dev/null; then
      lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.out" 2>&1 ||
        fail "lintian finds errors in the package: $(grep '^E:' "$work/lintian.out" || cat "$work/lintian.out")"
    fi
    dpkg -x "$deb" "$work/root"
    prefix="$work/root/usr" ;;
  *) fail "unknown mode $mode" ;;
esac

[ -x "$prefix/bin/tarvine" ] && [ -x "$prefix/bin/tarvine-new" ] || fail "no tarvine or tarvine-new in $prefix/bin"
lib=$(dirname "$(ls "$prefix"/lib/libtarvine_platform.so "$prefix"/lib/*/libtarvine_platform.so 2>/dev/null | head -n 1)")
[ -x "$lib/tarvine-shader-worker" ] || fail "no tarvine-shader-worker beside libtarvine_platform.so in $lib"
runpath=$(readelf -d "$prefix/bin/tarvine" | sed -n 's/.*R\(UN\)\?PATH.*\[\(.*\)\]/\2/p')
[[ "$runpath" != *"$build"* && "$runpath" == '$ORIGIN'* ]] || fail "tarvine's run path leaves the installed tree: $runpath"
grep -q '^License: Expat' "$prefix/share/doc/tarvine/copyright" || fail "no copyright file with the licence in $prefix/share/doc/tarvine"
pcdir=$(dirname "$(ls "$prefix"/lib/pkgconfig/tarvine.pc "$prefix"/lib/*/pkgconfig/tarvine.pc 2>/dev/null | head -n 1)")

# A demo's end time made short, so the test plays it whole in a few seconds.
shorten() { sed -i 's/<timeline end="[0-9.]*"/<timeline end="1.5"/' "$1/demo.xml"; }
play() {
  (cd "$1" && timeout 120 "$prefix/bin/tarvine" demo.xml >run.out 2>&1) || fail "the demo in $1 did not end cleanly: $(tail -5 "$1/run.out")"
  grep -q "Loading effect.*\[square\]\[mine\]" "$1/log.txt" || fail "the module of its own did not run in $1: $(cat "$1/log.txt")"
}

# tarvine-new, then the folder's module through find_package(Tarvine).
"$prefix/bin/tarvine-new" "$work/mine" >/dev/null
(cd "$work/mine" && cmake -S . -B build -DCMAKE_PREFIX_PATH="$prefix" >/dev/null && cmake --build build >/dev/null) ||
  fail "the demo folder's module does not build with find_package"
[ -f "$work/mine/fx/mine.dll" ] || fail "find_package build made no fx/mine.dll"
shorten "$work/mine"
play "$work/mine"

# Running tarvine-new again keeps every file as it is.
echo "// edited" >>"$work/mine/Mine.cpp"
before=$(cd "$work/mine" && find . -path ./build -prune -o -type f -print0 | sort -z | xargs -0 sha256sum)
again=$("$prefix/bin/tarvine-new" "$work/mine") || fail "a second tarvine-new failed"
[[ "$again" == *kept* ]] || fail "a second tarvine-new did not say it kept the files: $again"
after=$(cd "$work/mine" && find . -path ./build -prune -o -type f -print0 | sort -z | xargs -0 sha256sum)
[ "$before" = "$after" ] || fail "a second tarvine-new changed files"

# A shader demo: two .fx files and a track, played to its end, nothing built.
"$prefix/bin/tarvine-new" --shader "$work/shader" >/dev/null
[ -f "$work/shader/data/effects/sky.fx" ] && [ -f "$work/shader/data/effects/pulse.fx" ] && [ ! -e "$work/shader/Mine.cpp" ] ||
  fail "tarvine-new --shader did not lay out two .fx files and no module source"
shorten "$work/shader"
(cd "$work/shader" && timeout 120 "$prefix/bin/tarvine" demo.xml >run.out 2>&1) ||
  fail "the shader demo did not end cleanly: $(tail -5 "$work/shader/run.out")"
grep -q "Loading effect.*\[pulse\]\[fx.pulse\]" "$work/shader/log.txt" && ! grep -q "ERROR" "$work/shader/log.txt" ||
  fail "the shader demo's effects did not run: $(cat "$work/shader/log.txt")"

# The template effect with the one-line command of the README, through pkg-config.
"$prefix/bin/tarvine-new" "$work/oneline" >/dev/null
rm "$work/oneline/CMakeLists.txt"
(cd "$work/oneline" && g++ -std=c++20 -shared -fPIC $(PKG_CONFIG_PATH="$pcdir" pkg-config --cflags tarvine) \
   -o fx/mine.dll Mine.cpp $(PKG_CONFIG_PATH="$pcdir" pkg-config --libs tarvine)) || fail "the one-line build fails"
shorten "$work/oneline"
play "$work/oneline"
# The same line from a build folder, against the source tree's SDK.
if [ "$mode" = install ]; then
  (cd "$build" && g++ -std=c++20 -shared -fPIC -I "$source/include" -o "$work/template.dll" \
     "$source/modules/template/Template.cpp" -L . -ltarvine_platform) || fail "the template does not build with the README's line"
fi
echo "ok: $mode"
