#!/bin/sh
# run-sanitized.sh TEST [ARGS...]: runs one test binary of the sanitizer build.
# When the only thing that went wrong was LeakSanitizer failing on its own (no
# test failed, no sanitizer reported an error: its tracer crashed, or it could
# not stop the threads), the test runs once more with leak checking off, and
# the output names the process and the reason. Anything else keeps its status.
# Child tarvine processes get the same treatment from RunFolder. The line
# also goes to $TARVINE_LEAK_NOTES, which script/test shows after the run.
out=$(mktemp)
"$@" >"$out" 2>&1
status=$?
cat "$out"
if [ "$status" -ne 0 ] && grep -q "LeakSanitizer has encountered a fatal error" "$out" &&
   ! grep -qE "ERROR: AddressSanitizer|ERROR: LeakSanitizer: detected|runtime error:|\[  FAILED  \]" "$out"; then
    reason=$(grep -m1 -E "Tracer caught|Could not attach|Failed suspending" "$out")
    note="run-sanitized: LeakSanitizer could not check $1 (${reason:-no reason given}); it runs once more without leak checks"
    echo "$note"
    if [ -n "${TARVINE_LEAK_NOTES:-}" ]; then echo "$note" >>"$TARVINE_LEAK_NOTES"; fi
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$@"
    status=$?
fi
rm -f "$out"
exit "$status"
