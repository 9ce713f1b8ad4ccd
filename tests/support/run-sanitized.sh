#!/bin/sh
# run-sanitized.sh TEST [ARGS...]: runs one test binary of the sanitizer build.
# LeakSanitizer of clang 14 can crash in its own tracer as the process ends
# ("Tracer caught signal 11"), seen with the many threads the software GL
# renderer keeps. When that alone went wrong (no test failed, no sanitizer
# reported an error), the test runs once more with leak checking off and says
# so; anything else keeps its status.
out=$(mktemp)
"$@" >"$out" 2>&1
status=$?
cat "$out"
if [ "$status" -ne 0 ] && grep -q "LeakSanitizer has encountered a fatal error" "$out" &&
   ! grep -qE "ERROR: AddressSanitizer|ERROR: LeakSanitizer: detected|runtime error:|\[  FAILED  \]" "$out"; then
    echo "run-sanitized: LeakSanitizer's tracer failed on its own; the test runs again without leak checks"
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$@"
    status=$?
fi
rm -f "$out"
exit "$status"
