#!/usr/bin/env bash
# The lab against the dialogue, in interleaved whole-process runs (output to /dev/null), so that
# a burst of load on the shared machine lands on both: unionfind-lab at 1,000,000 nodes given
# 500,000 unify and 500,000 find commands, against unionfind's 1,000,000 questions. Prints the
# min and median of each and their ratios. Needs python3 and awk.
# Usage: bench/lab_ratio.sh [build directory of the bench preset] [runs of each, 40 by default]
set -euo pipefail
build=${1:-build-bench}
runs=${2:-40}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk 'BEGIN { srand(1); print 1000000; for (i = 0; i < 1000000; i++) print int(rand() * 1000000) }' \
  >"$work/bulk"
awk 'BEGIN { srand(2); for (i = 0; i < 500000; i++) {
  print "unify", int(rand() * 1000000), int(rand() * 1000000); print "find", int(rand() * 1000000) } }' \
  >"$work/lab"
python3 - "$build" "$runs" "$work" <<'PY'
import statistics, subprocess, sys, time
build, runs, work = sys.argv[1], int(sys.argv[2]), sys.argv[3]
def timed(command, script):
    with open(script) as given:
        start = time.perf_counter()
        subprocess.run(command, stdin=given, stdout=subprocess.DEVNULL, check=True)
        return time.perf_counter() - start
lab, dialogue = [], []
for _ in range(runs):
    lab.append(timed([f"{build}/unionfind-lab", "1000000"], f"{work}/lab"))
    dialogue.append(timed([f"{build}/unionfind"], f"{work}/bulk"))
for name, pick in (("min", min), ("median", statistics.median)):
    ours, theirs = pick(lab), pick(dialogue)
    print(f"lab {name:6} ratio {ours / theirs:.2f}   {ours * 1000:7.1f} ms against {theirs * 1000:7.1f} ms")
PY
