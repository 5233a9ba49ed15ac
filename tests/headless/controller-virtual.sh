#!/bin/bash
# A controller type's campaign on virtual time: the simulated System
# Controller runs inside the program on its clock, seeded from the settings,
# and writes what truly happened to its truth file. The same seed breaks the
# same fibers at the same stresses, and each printed row is a break of the
# truth file.
set -u
program="$1"
. "$(dirname "$0")/sandbox.sh"

printf 'AutoLoops 5\r\nBREAK\r\nExptSpeed 100\r\n' >"$work/five.LDR"
for run in 1 2; do
    mkdir -p "$HOME/.config/Korvane"
    printf '[AllApps]\nSimulatorSeed=7\nSimulatorTruthFile=%s/truth%s.csv\n' "$work" "$run" \
        >"$HOME/.config/Korvane/Korvane.ini"
    "$program" --headless --simulate --virtual-time --script "$work/five.LDR" \
        --data "$work/results$run.csv" >"$work/out$run" 2>"$work/err$run"
    status=$?
    [ "$status" -eq 0 ] || { cat "$work/err$run"; fail "run $run: exit status $status"; }
done

[ "$(grep -c '^Result: ' "$work/out1")" -eq 5 ] || fail "not 5 result lines"
# Everything but the date and time columns is the same in both runs.
diff <(cut -d, -f1-11 "$work/out1") <(cut -d, -f1-11 "$work/out2") >/dev/null ||
    fail "the same seed gave other results"
cmp -s "$work/truth1.csv" "$work/truth2.csv" || fail "the same seed gave another truth"
[ "$(tail -n +2 "$work/truth1.csv" | wc -l)" -eq 5 ] || fail "not 5 breaks in the truth file"
# The stress of each row is the rig's true stress at its break, to the
# row's one decimal.
paste -d' ' <(sed -n 's/^Result: //p' "$work/out1" | cut -d, -f6) \
    <(tail -n +2 "$work/truth1.csv" | cut -d, -f5) |
    awk '{ d = $1 - $2; if (d < 0) d = -d; if (d > 0.051) bad = 1 } END { exit bad }' ||
    fail "a row's stress is not the rig's"
echo "controller campaign ok"
