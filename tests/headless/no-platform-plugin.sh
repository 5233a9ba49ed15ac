#!/bin/bash
# A run without windows loads no Qt platform plugin, with a display or
# without one: a short script run and a refused script, with the dynamic
# linker tracing every file it opens. The trace must show Qt Core (so the
# trace works) and no file of a platform plugin folder.
set -u
program="$1"
. "$(dirname "$0")/sandbox.sh"

printf 'AutoLoops 3\r\nBREAK\r\nExptSpeed 100\r\n' >"$work/three.LDR"
printf 'AutoLoops 2\r\nExptSpeed 100\r\n' >"$work/none.LDR"

# run NAME STATUS ARGUMENT...: one traced headless run that must end with STATUS.
run() {
    local name="$1" expected="$2"
    shift 2
    mkdir -p "$work/trace/$name"
    LD_DEBUG=files LD_DEBUG_OUTPUT="$work/trace/$name/ld" \
        "$program" --headless --simulate --virtual-time "$@" >"$work/$name.out" 2>"$work/$name.err"
    local status=$?
    [ "$status" -eq "$expected" ] || { cat "$work/$name.err"; fail "$name: exit status $status"; }
    grep -qs 'libQt6Core\.so' "$work/trace/$name"/ld.* || fail "$name: no trace of the linker"
    if grep -hs 'plugins/platforms/' "$work/trace/$name"/ld.*; then
        fail "$name: a platform plugin was loaded"
    fi
}

for display in none offscreen; do
    if [ "$display" = none ]; then
        unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
    else
        export QT_QPA_PLATFORM=offscreen
    fi
    run "runs-$display" 0 --script "$work/three.LDR" --data "$work/results-$display.csv"
    [ "$(grep -c '^Result: ' "$work/runs-$display.out")" -eq 3 ] || fail "$display: not 3 breaks"
    run "refused-$display" 2 --script "$work/none.LDR" --data "$work/results-$display.csv"
done
echo "no platform plugin ok"
