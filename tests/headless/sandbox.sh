# Sourced by the headless tests: a work folder removed on exit, a home and a
# runtime folder of their own inside it (another copy of the program running
# on this machine does not refuse this one), and `fail`.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
fail() { echo "FAIL: $*"; exit 1; }
