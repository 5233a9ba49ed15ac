#!/bin/bash
# The strip and pullout testers' campaigns without windows on the simulated
# apparatus and virtual time: ten strips from a script of two sections at
# two pull lengths, a fresh fiber mounted by the rig for each, one progress
# line and one result line a strip, the same rows in the data file, and each
# strip's force-position data saved beside the data file (no picture without
# a window); a few pullouts the same way, saving nothing beside the data
# file as their plot window does not. A real strip tester, where nobody
# would mount the fibers, is refused before anything is opened.
set -u
mavek="$1"
draxo="$2"
. "$(dirname "$0")/sandbox.sh"

mkdir -p "$HOME/.config/Korvane"
# The load cell calibrated as the simulated one truly is.
calibration='CalibrationData0="\"sim\",0,35,0.1,150,0.5,1,1,1,0"'
printf '[AllApps]\nSimulatorSeed=5\n\n[MAVEK]\n%s\n\n[DRAXO]\n%s\n' "$calibration" "$calibration" \
    >"$HOME/.config/Korvane/Korvane.ini"
# A pull speed the motor can step (the strip tester's default is above it).
printf 'AutoLoops 5\r\nALL\r\nExptSpeed 4000\r\nSaveLoadTimeData 1\r\n' >"$work/ten.LDR"
printf 'MAVEK\r\nPullLength 20\r\n\r\nMAVEK\r\nPullLength 25\r\n' >>"$work/ten.LDR"
mkdir "$work/data"
started=$SECONDS
"$mavek" --headless --simulate --virtual-time --script "$work/ten.LDR" \
    --data "$work/data/strips.csv" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || { cat "$work/err"; fail "exit status $status"; }
[ $((SECONDS - started)) -le 20 ] || fail "ten strips took $((SECONDS - started)) s"

[ "$(grep -c '^AUTOMATIC MODE ON: LOOP [1-5]/5, MAVEK [12]$' "$work/out")" -eq 10 ] ||
    fail "not 10 progress lines"
[ "$(grep -c '^Result: ' "$work/out")" -eq 10 ] || fail "not 10 result lines"
[ "$(wc -l <"$work/out")" -eq 20 ] || fail "other lines on standard output"
grep -q 'Automatic mode finished succesfully.' "$work/err" || fail "no finish message"

tr -d '\r' <"$work/data/strips.csv" | tail -n +2 >"$work/file-rows"
sed -n 's/^Result: //p' "$work/out" >"$work/printed-rows"
cmp -s "$work/file-rows" "$work/printed-rows" || fail "the data file's rows differ from the printed ones"
# Each strip pulled its section's length.
cut -d, -f7 "$work/printed-rows" | tr '\n' ' ' | grep -qx '\(20 25 \)\{5\}' ||
    fail "the sections' pull lengths are not in the rows"

# One force-position data file a strip, named after its row's identifier
# (date, time, specimen), its records reaching the section's pull length;
# no picture.
[ "$(ls "$work/data"/*.dat | wc -l)" -eq 10 ] || fail "not 10 force-position data files"
cut -d, -f1,7,8,9 "$work/file-rows" | while IFS=, read -r n length date time; do
    name=$(printf '20%s_%s_%03d.dat' "${date//\//}" "${time//:/}" "$n")
    [ -f "$work/data/$name" ] || fail "no force-position data $name for row $n"
    tr -d '\r' <"$work/data/$name" | tail -n 1 |
        awk -v l="$length" '{ d = $1 - l; if (d < 0) d = -d; exit !(NF == 2 && d <= 0.11) }' ||
        fail "the data $name does not end at the pull length $length mm"
done || exit 1
ls "$work/data"/*.jpg >/dev/null 2>&1 && fail "a picture was saved without a window"

# Three pullouts: three results in the file and nothing saved beside it.
printf 'AutoLoops 3\r\nALL\r\nSaveLoadTimeData 1\r\nDRAXO\r\nPullLength 14\r\n' >"$work/three.LDR"
mkdir "$work/pullouts"
"$draxo" --headless --simulate --virtual-time --script "$work/three.LDR" \
    --data "$work/pullouts/pullouts.csv" >"$work/out2" 2>"$work/err2"
status=$?
[ "$status" -eq 0 ] || { cat "$work/err2"; fail "the pullouts' exit status $status"; }
[ "$(grep -c '^AUTOMATIC MODE ON: LOOP [1-3]/3, DRAXO 1$' "$work/out2")" -eq 3 ] ||
    fail "not 3 pullout progress lines"
[ "$(grep -c '^Result: ' "$work/out2")" -eq 3 ] || fail "not 3 pullout result lines"
tr -d '\r' <"$work/pullouts/pullouts.csv" | tail -n +2 >"$work/file-rows2"
sed -n 's/^Result: //p' "$work/out2" | cmp -s "$work/file-rows2" - ||
    fail "the pullout data file's rows differ from the printed ones"
[ "$(ls "$work/pullouts" | wc -l)" -eq 1 ] || fail "the pullouts left files beside the data file"

# The default strip speed, which the motor cannot step: every test refused with its reason,
# the run stopping on a problem (status 3) with no result.
printf 'AutoLoops 1\r\nALL\r\nAutoMaxErrorCount 1\r\nExptSpeed 8333.33333\r\nMAVEK\r\nPullLength 20\r\n' >"$work/fast.LDR"
"$mavek" --headless --simulate --virtual-time --script "$work/fast.LDR" \
    --data "$work/data/strips.csv" >"$work/out3" 2>"$work/err3"
status=$?
[ "$status" -eq 3 ] || fail "a pull speed above the motor's ended with status $status, not 3"
grep -q 'stopped on a problem: Loop 1 of 1, MAVEK 1: stripping the fiber failed: the pull speed is faster than the motor can step' \
    "$work/err3" || fail "no reason for the problem"
grep -q '^Result: ' "$work/out3" && fail "a refused strip printed a result"

# A real strip tester: refused at once, with the reason, opening nothing.
"$mavek" --headless --script "$work/ten.LDR" --data "$work/data/strips.csv" \
    >/dev/null 2>"$work/err4"
[ $? -eq 2 ] || fail "a real strip tester's script did not end with status 2"
grep -q 'needs someone to mount each fiber' "$work/err4" || fail "no reason for the refusal"
grep -q 'SYSTEM CONTROLLER' "$work/err4" && fail "the apparatus was opened before the refusal"
echo "strip campaign ok"
