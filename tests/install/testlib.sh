# Sourced by the install and package tests: a work folder removed at exit with every process
# started into pids, fail, wait_for and a private X server.
# Usage: . testlib.sh PREFIX (the work folder is /tmp/PREFIX.XXXXXX, in $work)
work=$(mktemp -d "/tmp/$1.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Waits up to 20 s for a command to succeed.
wait_for() {
    for _ in $(seq 1 200); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}
# Starts a private 640 x 480 Xvfb and points DISPLAY at it.
start_xvfb() {
    exec 9>"$work/display"
    Xvfb -displayfd 9 -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    wait_for test -s "$work/display" || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$work/display")"
}
