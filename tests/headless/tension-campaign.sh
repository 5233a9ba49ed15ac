#!/bin/bash
# A tension tester's campaign without windows on the simulated apparatus and
# virtual time: ten tests from a script of two sections at two stress rates,
# a fresh fiber mounted by the rig for each, one progress line and one
# result line a test, the same rows in the data file, each test at its
# section's rate, and the load-time data of each test saved beside the data
# file (no picture without a window). A load cell without its calibration
# stops the run as a problem; a real tension tester, where nobody would
# mount the fibers, is refused before anything is opened.
set -u
program="$1"
. "$(dirname "$0")/sandbox.sh"

mkdir -p "$HOME/.config/Korvane"
# The load cell calibrated as the simulated one truly is.
printf '[AllApps]\nSimulatorSeed=5\n\n[KORTEL]\nCalibrationData0="\\"sim\\",0,35,0.1,150,0.5,1,1,1,0"\n' \
    >"$HOME/.config/Korvane/Korvane.ini"
printf 'AutoLoops 5\r\nALL\r\nExptType 1\r\nPreloadType 0\r\nSaveLoadTimeData 1\r\n' >"$work/ten.LDR"
printf 'BREAK\r\nExptStressRate 50\r\n\r\nBREAK\r\nExptStressRate 400\r\n' >>"$work/ten.LDR"
mkdir "$work/data"
started=$SECONDS
"$program" --headless --simulate --virtual-time --script "$work/ten.LDR" \
    --data "$work/data/results.csv" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || { cat "$work/err"; fail "exit status $status"; }
[ $((SECONDS - started)) -le 20 ] || fail "ten tests took $((SECONDS - started)) s"

[ "$(grep -c '^AUTOMATIC MODE ON: LOOP [1-5]/5, BREAK [12]$' "$work/out")" -eq 10 ] ||
    fail "not 10 progress lines"
[ "$(grep -c '^Result: ' "$work/out")" -eq 10 ] || fail "not 10 result lines"
[ "$(wc -l <"$work/out")" -eq 20 ] || fail "other lines on standard output"
grep -q 'Automatic mode finished succesfully.' "$work/err" || fail "no finish message"
grep -q 'REPORT RESULTS' "$work/err" && fail "the person was asked to report the results"

tr -d '\r' <"$work/data/results.csv" | tail -n +2 >"$work/file-rows"
sed -n 's/^Result: //p' "$work/out" >"$work/printed-rows"
cmp -s "$work/file-rows" "$work/printed-rows" || fail "the data file's rows differ from the printed ones"
# Each test at its section's nominal rate, realised within 2 %.
cut -d, -f6 "$work/printed-rows" | tr '\n' ' ' |
    grep -qx '\(50 MPa/s 400 MPa/s \)\{5\}' || fail "the sections' rates are not in the rows"
cut -d, -f6,11 "$work/printed-rows" | tr ',' ' ' |
    awk '{ d = $3 / $1 - 1; if (d < 0) d = -d; if (d > 0.02) bad = 1 } END { exit bad }' ||
    fail "a test's realised stress rate is not its section's"

# One load-time data file a test, named after its row's identifier (date,
# time, specimen), and no picture.
[ "$(ls "$work/data"/*.dat | wc -l)" -eq 10 ] || fail "not 10 load-time data files"
cut -d, -f1,14,15 "$work/file-rows" | while IFS=, read -r n date time; do
    name=$(printf '20%s_%s_%03d.dat' "${date//\//}" "${time//:/}" "$n")
    head -n 1 "$work/data/$name" 2>/dev/null | grep -q '^position' ||
        fail "no load-time data $name for row $n"
done || exit 1
ls "$work/data"/*.jpg >/dev/null 2>&1 && fail "a picture was saved without a window"

# A load cell without its calibration: every test is refused before the
# pull, so the run stops on a problem (status 3) at the first one, saying why.
printf '[AllApps]\nSimulatorSeed=5\n' >"$HOME/.config/Korvane/Korvane.ini"
printf 'ALL\r\nAutoMaxErrorCount 1\r\nExptType 1\r\nBREAK\r\nExptStressRate 50\r\n' >"$work/one.LDR"
"$program" --headless --simulate --virtual-time --script "$work/one.LDR" \
    --data "$work/data/results.csv" >"$work/out3" 2>"$work/err3"
status=$?
[ "$status" -eq 3 ] || fail "an uncalibrated load cell ended with status $status, not 3"
grep -q 'stopped on a problem: Loop 1 of 1, BREAK 1: pulling the fiber to its break failed: the test was refused before the fiber was pulled' \
    "$work/err3" || fail "no reason for the problem"
grep -q '^Result: ' "$work/out3" && fail "a refused test printed a result"

# A real tension tester: refused at once, with the reason, opening nothing.
"$program" --headless --script "$work/ten.LDR" --data "$work/data/results.csv" \
    >/dev/null 2>"$work/err2"
[ $? -eq 2 ] || fail "a real tension tester's script did not end with status 2"
grep -q 'needs someone to mount each fiber' "$work/err2" || fail "no reason for the refusal"
grep -q 'SYSTEM CONTROLLER' "$work/err2" && fail "the apparatus was opened before the refusal"
echo "tension campaign ok"
