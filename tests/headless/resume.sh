#!/bin/bash
# A campaign without windows that is killed outright resumes at the break it
# had reached, through the "interrupted" question, instead of at loop 1,
# break 1; a termination, an interrupt or a hang-up stops it in order
# (status 4) with the loop and break kept for the next run.
set -u
program="$1"
. "$(dirname "$0")/sandbox.sh"
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; wait; rm -rf "$work"' EXIT

printf 'AutoLoops 100000\r\nBREAK\r\nExptSpeed 100\r\n\r\nBREAK\r\nExptSpeed 250\r\n' >"$work/two.LDR"

# Starts a run in the background; its output goes to $work/out$1, $work/err$1.
start() {
    "$program" --headless --simulate --virtual-time --script "$work/two.LDR" \
        --data "$work/results.csv" >"$work/out$1" 2>"$work/err$1" &
    pid=$!
}

# Waits until run $1 has printed at least $2 results.
wait_results() {
    for _ in $(seq 1200); do
        [ "$(grep -c '^Result: ' "$work/out$1")" -ge "$2" ] && return 0
        kill -0 "$pid" 2>/dev/null || fail "run $1 ended before $2 results"
        sleep 0.05
    done
    fail "run $1 printed no $2 results in time"
}

# "loop break" of a progress line.
break_of() { sed -n 's/^AUTOMATIC MODE ON: LOOP \([0-9]*\)\/100000, BREAK \([0-9]*\)$/\1 \2/p'; }

# The break a run that ended after output $1 must go on with: the last one
# begun, or the one after it once its result was printed.
next_break() {
    read -r loop index < <(grep '^AUTOMATIC MODE ON' "$1" | tail -n 1 | break_of)
    if tail -n 1 "$1" | grep -q '^Result: '; then
        if [ "$index" -eq 2 ]; then loop=$((loop + 1)); index=1; else index=$((index + 1)); fi
    fi
    echo "$loop $index"
}

first_break() { grep -m 1 '^AUTOMATIC MODE ON' "$1" | break_of; }

# The break after "loop index".
after() {
    local loop=$1 index=$2
    if [ "$index" -eq 2 ]; then echo "$((loop + 1)) 1"; else echo "$loop $((index + 1))"; fi
}

# Whether the data file holds the row of break "loop index".
recorded() { tr -d '\r' <"$work/results.csv" | cut -d, -f2 | grep -qx "$1:$2"; }

# A run held still right after the row of the break under way reached the
# file, before its result line was printed, resumes after that break; held
# between the row and the stored counters, it makes that break again. Either
# is right; any other break is not.
resumed_right() {
    local want="$1" got="$2"
    [ "$got" = "$want" ] && return 0
    # shellcheck disable=SC2086
    recorded $want && [ "$got" = "$(after $want)" ]
}

# Killed outright: the state is read while the program is held still.
start 1
wait_results 1 5
kill -STOP "$pid"
expected="$(next_break "$work/out1")"
{ kill -KILL "$pid" && wait "$pid"; } 2>/dev/null

start 2
wait_results 2 3
grep -q 'An Automatic Mode sequence was interrupted' "$work/err2" ||
    { cat "$work/err2"; fail "no interrupted question after the kill"; }
resumed_right "$expected" "$(first_break "$work/out2")" ||
    fail "resumed at $(first_break "$work/out2") instead of $expected"

# Each stop signal: the run stops, the program ends in order, and the next
# run goes on where it stopped.
run=2
for signal in TERM INT HUP; do
    kill -"$signal" "$pid"
    wait "$pid"
    status=$?
    [ "$status" -eq 4 ] || { cat "$work/err$run"; fail "SIG$signal gave status $status, not 4"; }
    expected="$(next_break "$work/out$run")"
    run=$((run + 1))
    start "$run"
    wait_results "$run" 3
    grep -q 'An Automatic Mode sequence was interrupted' "$work/err$run" ||
        fail "no interrupted question after SIG$signal"
    resumed_right "$expected" "$(first_break "$work/out$run")" ||
        fail "went on at $(first_break "$work/out$run") after SIG$signal instead of $expected"
done
{ kill -KILL "$pid" && wait "$pid"; } 2>/dev/null
echo "resume ok"
