#!/usr/bin/env bash
# Whole-process timings, output to /dev/null:
#   start-up: the program against the yardstick at 10,000,000 nodes and no questions;
#   bulk:     the same at 1,000,000 nodes and 1,000,000 random questions, one a line;
#   sharp start-up, sharp bulk: the same two against the sharp yardstick, the fastest plain
#             program we know for the same output (bench/yardstick_fast.cpp);
#   viewer:   unionfind-view summing up the 10,000,000-node run, against the program's start-up;
#   lab:      unionfind-lab at 1,000,000 nodes given 500,000 unify and 500,000 find commands,
#             against the program's bulk run;
#   focus:    unionfind-view --svg drawing the focus picture of that run with three questions,
#             against the program's start-up;
# then the peak memory of the program and of the viewer at 10,000,000 nodes.
# Prints each ratio and the absolute times; takes about a minute and prints nothing until the
# first workload is done. Needs hyperfine, python3 and awk.
# Usage: bench/compare.sh [build directory of the bench preset]
set -euo pipefail
build=${1:-build-bench}
program=$build/unionfind
viewer=$build/unionfind-view
lab=$build/unionfind-lab
yardstick=$build/bench/yardstick
sharp=$build/bench/yardstick_fast
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo 10000000 >"$work/startup"
awk 'BEGIN { srand(1); print 1000000; for (i = 0; i < 1000000; i++) print int(rand() * 1000000) }' \
  >"$work/bulk"
"$program" <"$work/startup" >"$work/run" || true
printf '10000000\n3\n5000000\n9999999\n' >"$work/questions"
"$program" <"$work/questions" >"$work/focus-run" || true

compare() {  # name, command, the command it is compared with
  hyperfine --warmup 2 --runs 10 --export-json "$work/$1.json" "$2" "$3" >/dev/null
  python3 - "$1" "$work/$1.json" <<'PY'
import json, sys
name, path = sys.argv[1], sys.argv[2]
ours, theirs = (r["mean"] for r in json.load(open(path))["results"])
print(f"{name:14} ratio {ours / theirs:.2f}   {ours * 1000:7.1f} ms against {theirs * 1000:7.1f} ms")
PY
}
compare startup "$program < $work/startup > /dev/null" "$yardstick < $work/startup > /dev/null"
compare bulk "$program < $work/bulk > /dev/null" "$yardstick < $work/bulk > /dev/null"
compare sharp-startup "$program < $work/startup > /dev/null" "$sharp < $work/startup > /dev/null"
compare sharp-bulk "$program < $work/bulk > /dev/null" "$sharp < $work/bulk > /dev/null"
compare viewer "$viewer $work/run > /dev/null" "$program < $work/startup > /dev/null"
awk 'BEGIN { srand(2); for (i = 0; i < 500000; i++) {
  print "unify", int(rand() * 1000000), int(rand() * 1000000); print "find", int(rand() * 1000000) } }' \
  >"$work/lab"
compare lab "$lab 1000000 < $work/lab > /dev/null" "$program < $work/bulk > /dev/null"
compare focus "$viewer --svg $work/focus-run > /dev/null" "$program < $work/startup > /dev/null"

python3 - "$program" "$viewer" "$work/startup" "$work/run" <<'PY'
import resource, subprocess, sys
program, viewer, startup, run = sys.argv[1:5]
def peak(command, stdin):
    # Each command runs in a child of its own, so that its peak is read alone.
    probe = ("import resource, subprocess, sys; subprocess.run(sys.argv[2:], stdin=open(sys.argv[1]),"
             " stdout=subprocess.DEVNULL); print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
    return int(subprocess.run([sys.executable, "-c", probe, stdin, *command],
                              capture_output=True, text=True, check=True).stdout) * 1024
nodes = 10_000_000
ours = peak([program], startup)
tables = 8 * nodes
print(f"program peak memory at 10,000,000 nodes: {ours / 2**20:.1f} MiB, "
      f"the tables {tables / 2**20:.1f} MiB + {(ours - tables) / 2**20:.1f} MiB")
seen = peak([viewer, run], "/dev/null")
print(f"viewer  peak memory at 10,000,000 nodes: {seen / 2**20:.1f} MiB, "
      f"{seen / nodes:.1f} bytes a node")
PY
