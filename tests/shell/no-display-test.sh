#!/bin/sh
# leafsaver without an X display: every mode that shows something says "cannot open display"
# on stderr and ends with a non-zero code, with DISPLAY unset and with a display that does not
# answer; --help and --version need no display and end with 0.
# Usage: no-display-test.sh LEAFSAVER
saver=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LEAFSAVER_WINDIR="$work"
failures=0

# A display number no server listens on: its socket does not exist.
unreachable=:7391
while [ -e "/tmp/.X11-unix/X${unreachable#:}" ]; do unreachable=":$(( ${unreachable#:} + 1 ))"; done

check() { # DISPLAY-value (or "unset"), arguments...
    shown=$1; shift
    if [ "$shown" = unset ]; then
        env -u DISPLAY timeout 60 "$saver" "$@" >"$work/out" 2>"$work/err"
    else
        env DISPLAY="$shown" timeout 60 "$saver" "$@" >"$work/out" 2>"$work/err"
    fi
    code=$?
    if [ "$code" -eq 0 ] || [ "$code" -eq 124 ] || ! grep -q "^leafsaver: cannot open display" "$work/err"; then
        echo "FAIL: DISPLAY=$shown leafsaver $*: exit $code, stderr: $(cat "$work/err")"
        failures=$((failures + 1))
    fi
}

for display in unset "$unreachable"; do
    check "$display"
    check "$display" /s
    check "$display" /S
    check "$display" --lock
    check "$display" /c
    check "$display" /c 1234
    check "$display" /q
    check "$display" /p 1234
    check "$display" /a 1234
    check "$display" --root
    check "$display" -root
    check "$display" unknown
done
# The text names the display it tried.
check "$unreachable" /s
grep -q "\"$unreachable\"" "$work/err" || { echo "FAIL: the message names no display: $(cat "$work/err")"; failures=$((failures + 1)); }

for info in --help --version; do
    env -u DISPLAY timeout 60 "$saver" "$info" >"$work/out" 2>"$work/err" && [ -s "$work/out" ] \
        || { echo "FAIL: leafsaver $info without a display: exit $?"; failures=$((failures + 1)); }
done

[ "$failures" -eq 0 ] && echo "every mode refused without a display"
exit "$failures"
