#!/bin/bash
# A command line the program cannot take ends with status 2 before any Qt
# application object exists, so the same with a display or without one:
# the reason on the first line of standard error, the usage after it, and
# nothing on standard output.
#   refused-command-line.sh PROGRAM REASON ARGUMENT...
set -u
program="$1"
reason="$2"
shift 2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; cat "$work/err"; exit 1; }

"$program" "$@" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 2 ] || fail "exit status $status, not 2"
[ -s "$work/out" ] && fail "something on standard output"
[ "$(head -n 1 "$work/err")" = "$reason" ] || fail "the first line is not: $reason"
sed -n 2p "$work/err" | grep -q "^Usage: $(basename "$program") \[options\]$" ||
    fail "no usage after the reason"
grep -q -- '--headless   run without windows' "$work/err" || fail "the usage lacks the options"
echo "refused ok"
