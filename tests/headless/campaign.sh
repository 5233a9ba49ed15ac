#!/bin/bash
# An unattended campaign without windows on the simulated apparatus and
# virtual time: 200 breaks from a script of two sections, one progress line
# and one result line a break on standard output, the same rows in the data
# file, and nothing on standard error but the program's own lines. Then the
# runs that cannot start end with status 2 and say why.
set -u
program="$1"
. "$(dirname "$0")/sandbox.sh"

printf 'AutoLoops 100\r\nBREAK\r\nExptSpeed 100\r\n\r\nBREAK\r\nExptSpeed 250\r\n' >"$work/two.LDR"
"$program" --headless --simulate --virtual-time --script "$work/two.LDR" \
    --data "$work/results.csv" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || { cat "$work/err"; fail "exit status $status"; }

[ "$(grep -c '^AUTOMATIC MODE ON: LOOP [0-9]*/100, BREAK [12]$' "$work/out")" -eq 200 ] ||
    fail "not 200 progress lines"
[ "$(grep -c '^Result: ' "$work/out")" -eq 200 ] || fail "not 200 result lines"
[ "$(wc -l <"$work/out")" -eq 400 ] || fail "other lines on standard output"
head -n 2 "$work/out" | grep -q 'LOOP 1/100, BREAK 1' || fail "the first break is not loop 1, break 1"
tail -n 2 "$work/out" | grep -q 'LOOP 100/100, BREAK 2' || fail "the last break is not loop 100, break 2"

# The data file: a header and the very rows printed, in order.
tr -d '\r' <"$work/results.csv" | tail -n +2 >"$work/file-rows"
sed -n 's/^Result: //p' "$work/out" >"$work/printed-rows"
cmp -s "$work/file-rows" "$work/printed-rows" || fail "the data file's rows differ from the printed ones"
cut -d, -f2 "$work/file-rows" | sed -n '1p;2p;3p;200p' | tr '\n' ' ' | grep -qx '1:1 1:2 2:1 100:2 ' ||
    fail "loop:break column wrong"

grep -Eq '^(qt\.|QStandardPaths|This plugin)' "$work/err" && fail "platform noise on standard error"
grep -q 'Automatic mode finished succesfully.' "$work/err" || fail "no finish message"

# Runs that cannot start.
printf 'AutoLoops 2\r\nExptSpeed 100\r\n' >"$work/none.LDR"
"$program" --headless --simulate --virtual-time --script "$work/none.LDR" \
    --data "$work/results.csv" >/dev/null 2>"$work/err2"
[ $? -eq 2 ] || fail "a script without a section did not end with status 2"
grep -q 'At least one BREAK section must be defined' "$work/err2" || fail "no reason for the refused script"

# A line that would change the run unnoticed is refused like any bad line.
printf 'BREAK\r\nExptSpeed 1,5\r\n' >"$work/comma.LDR"
"$program" --headless --simulate --virtual-time --script "$work/comma.LDR" \
    --data "$work/results.csv" >/dev/null 2>"$work/err5"
[ $? -eq 2 ] || fail "a value that is no number did not end with status 2"
grep -q "The script's line 2 was refused" "$work/err5" || fail "no reason for the refused line"

"$program" --headless --simulate --script "$work/missing.LDR" >/dev/null 2>"$work/err3"
[ $? -eq 2 ] || fail "a missing script did not end with status 2"
grep -q 'could not be read' "$work/err3" || fail "no reason for the missing script"

"$program" --headless --virtual-time --script "$work/two.LDR" >/dev/null 2>"$work/err4"
[ $? -eq 2 ] || fail "--virtual-time without --simulate did not end with status 2"
echo "campaign ok"
