#!/bin/bash
# --analyze on the file of a headless campaign at three speeds: the table on
# standard output, the JSON with the same figures, a PDF report naming the
# file, the data file's bytes unchanged. Then the inputs it cannot use end
# with status 2 and a line on standard error.
set -u
program="$1"
. "$(dirname "$0")/sandbox.sh"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

printf 'AutoLoops 8\r\nBREAK\r\nExptSpeed 30\r\n\r\nBREAK\r\nExptSpeed 100\r\n\r\nBREAK\r\nExptSpeed 300\r\n' \
    >"$work/three.LDR"
"$program" --headless --simulate --virtual-time --script "$work/three.LDR" \
    --data "$work/results.csv" >/dev/null 2>"$work/campaign.err" ||
    { cat "$work/campaign.err"; fail "the campaign did not run"; }
before="$(sha256sum <"$work/results.csv" | cut -d' ' -f1)"

"$program" --analyze "$work/results.csv" --json "$work/out.json" --report "$work/out.pdf" \
    >"$work/out.txt" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || { cat "$work/err"; fail "exit status $status"; }
after="$(sha256sum <"$work/results.csv" | cut -d' ' -f1)"
[ "$before" = "$after" ] || fail "the data file changed"

# Every figure printed equals the JSON's, rounded as printed.
python3 - "$work/out.txt" "$work/out.json" "$before" <<'PY' || fail "printed figures differ from the JSON"
import json, re, sys
text = open(sys.argv[1], encoding="utf-8").read().split("\n")
doc = json.load(open(sys.argv[2], encoding="utf-8"))
assert doc["file"]["sha256"] == sys.argv[3], "sha256"
header = next(i for i, l in enumerate(text) if l.startswith("group "))
columns = re.split(r"\s{2,}", text[header].strip())
groups = doc["groups"]
assert len(groups) == 3, len(groups)
keys = {"N": ("n", 0), "mean (MPa)": ("mean", 1), "median (MPa)": ("median", 1),
        "m (MLE)": ("mle.shape", 2), "m lower": ("mle.shape_lower", 2),
        "m upper": ("mle.shape_upper", 2), "σ0 (MPa)": ("mle.scale", 1),
        "m (MRR)": ("mrr.shape", 2), "r²": ("mrr.r2", 4), "B10 (MPa)": ("b10", 1),
        "B1 lower (MPa)": ("b1_lower", 1)}
for row, group in zip(text[header + 1:header + 4], groups):
    cells = dict(zip(columns, re.split(r"\s{2,}", row.strip())))
    assert cells["group"] == group["key"], (cells["group"], group["key"])
    for title, (path, digits) in keys.items():
        value = group
        for part in path.split("."):
            value = value[part]
        printed = "—" if value is None else f"{value:.{digits}f}"
        assert cells[title] == printed, (group["key"], title, cells[title], printed)
nd = doc["fatigue"]["n_d"]
line = next(l for l in text if l.startswith("All rows on the set rate"))
assert (nd is None) == ("n_d =" not in line), line
if nd is not None:
    assert f"n_d = {nd:.1f}" in line, (line, nd)
PY

# The report: a PDF on A4 that names the file and its hash, with page numbers.
head -c 5 "$work/out.pdf" | grep -q '^%PDF-' || fail "the report is no PDF"
pdfinfo "$work/out.pdf" | grep -q 'Page size: *595.* x 84[12].* pts (A4)' || fail "not A4"
pdftotext -layout "$work/out.pdf" "$work/out.pdf.txt" || fail "pdftotext"
grep -q "$before" "$work/out.pdf.txt" || fail "the report lacks the SHA-256"
grep -q "$work/results.csv" "$work/out.pdf.txt" || fail "the report lacks the path"
grep -q 'Page 1 of' "$work/out.pdf.txt" || fail "the report lacks page numbers"

# refused NAME REASON ARGUMENT...: exit status 2 and REASON on standard error.
refused() {
    local name="$1" reason="$2"
    shift 2
    "$program" "$@" >"$work/$name.out" 2>"$work/$name.err"
    local status=$?
    [ "$status" -eq 2 ] || { cat "$work/$name.err"; fail "$name: exit status $status"; }
    grep -q -- "$reason" "$work/$name.err" || { cat "$work/$name.err"; fail "$name: no reason"; }
}
head -n 1 "$work/results.csv" >"$work/no-rows.csv"
head -n 2 "$work/results.csv" >"$work/one-row.csv"
printf 'Run,Force (N),Extension (mm)\r\n1,2,3\r\n' >"$work/other-layout.csv"
# Every stress made negative, and every stress made a word.
python3 - "$work/results.csv" "$work" <<'PY' || fail "could not make the files of bad rows"
import sys
lines = open(sys.argv[1], encoding="latin-1", newline="").read().split("\r\n")
col = lines[0].split(",").index("s (MPa)")
def write(name, change):
    out = [lines[0]]
    for line in lines[1:]:
        if line:
            cells = line.split(",")
            cells[col] = change(cells[col])
            line = ",".join(cells)
        out.append(line)
    open(f"{sys.argv[2]}/{name}", "w", encoding="latin-1", newline="").write("\r\n".join(out))
write("negative.csv", lambda c: "-" + c)
write("text.csv", lambda c: "broken")
PY
[ -s "$work/negative.csv" ] && [ -s "$work/text.csv" ] || fail "no files of bad rows"
refused missing "$work/missing.csv" --analyze "$work/missing.csv"
refused no-rows "no-rows.csv" --analyze "$work/no-rows.csv"
refused one-row "one-row.csv" --analyze "$work/one-row.csv"
refused other-layout "other-layout.csv" --analyze "$work/other-layout.csv"
refused negative "negative.csv" --analyze "$work/negative.csv"
refused text "text.csv" --analyze "$work/text.csv"
refused confidence "between 0 and 1" --analyze "$work/results.csv" --confidence 1.5
refused group "--group takes" --analyze "$work/results.csv" --group speed
refused report "could not be written" --analyze "$work/results.csv" --report "$work/no/such/dir/r.pdf"
refused json "could not be written" --analyze "$work/results.csv" --json "$work/no/such/dir/r.json"
[ ! -e "$work/no/such/dir" ] || fail "a folder was made"
[ "$(sha256sum <"$work/results.csv" | cut -d' ' -f1)" = "$before" ] || fail "the data file changed"

echo "analyze ok"
