#!/usr/bin/env bash
# The viewer against the dialogue's start-up, in interleaved whole-process runs (output to
# /dev/null), so that a burst of load on the shared machine lands on both: unionfind-view
# summing up the 10,000,000-node run, and unionfind-view --svg drawing the focus picture of that
# run with three questions, each against unionfind's start-up at 10,000,000 nodes. Prints the
# min and median of each and their ratios. Needs python3.
# Usage: bench/viewer_ratio.sh [build directory of the bench preset] [runs of each, 15 by default]
set -euo pipefail
build=${1:-build-bench}
runs=${2:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo 10000000 >"$work/startup"
"$build/unionfind" <"$work/startup" >"$work/run" || true
printf '10000000\n3\n5000000\n9999999\n' >"$work/questions"
"$build/unionfind" <"$work/questions" >"$work/focus-run" || true
python3 - "$build" "$runs" "$work" <<'PY'
import statistics, subprocess, sys, time
build, runs, work = sys.argv[1], int(sys.argv[2]), sys.argv[3]
def timed(command, given="/dev/null"):
    with open(given) as stdin:
        start = time.perf_counter()
        subprocess.run(command, stdin=stdin, stdout=subprocess.DEVNULL, check=True)
        return time.perf_counter() - start
workloads = {
    "viewer": [f"{build}/unionfind-view", f"{work}/run"],
    "focus": [f"{build}/unionfind-view", "--svg", f"{work}/focus-run"],
}
times = {name: [] for name in workloads}
startup = []
for _ in range(runs):
    for name, command in workloads.items():
        times[name].append(timed(command))
        startup.append(timed([f"{build}/unionfind"], f"{work}/startup"))
for name in workloads:
    for label, pick in (("min", min), ("median", statistics.median)):
        ours, theirs = pick(times[name]), pick(startup)
        print(f"{name:6} {label:6} ratio {ours / theirs:.2f}   {ours * 1000:7.1f} ms against {theirs * 1000:7.1f} ms")
PY
