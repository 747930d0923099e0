#!/usr/bin/env bash
# Times the program against the yardstick on the two workloads, output to /dev/null:
#   start-up: 10,000,000 nodes and no questions;
#   bulk:     1,000,000 nodes and 1,000,000 random questions, one a line.
# Prints each ratio (program / yardstick) and the absolute times. Needs hyperfine.
# Usage: bench/compare.sh [build directory of the bench preset]
set -euo pipefail
build=${1:-build-bench}
program=$build/unionfind
yardstick=$build/bench/yardstick
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo 10000000 >"$work/startup"
awk 'BEGIN { srand(1); print 1000000; for (i = 0; i < 1000000; i++) print int(rand() * 1000000) }' \
  >"$work/bulk"

for workload in startup bulk; do
  hyperfine --warmup 2 --runs 10 --export-json "$work/$workload.json" \
    "$program < $work/$workload > /dev/null" "$yardstick < $work/$workload > /dev/null" >/dev/null
  python3 - "$workload" "$work/$workload.json" <<'PY'
import json, sys
name, path = sys.argv[1], sys.argv[2]
ours, theirs = (r["mean"] for r in json.load(open(path))["results"])
print(f"{name:8} ratio {ours / theirs:.2f}   program {ours * 1000:7.1f} ms   yardstick {theirs * 1000:7.1f} ms")
PY
done
python3 - "$program" "$work/startup" <<'PY'
import resource, subprocess, sys
program, startup = sys.argv[1], sys.argv[2]
with open(startup) as stdin:
    subprocess.run([program], stdin=stdin, stdout=subprocess.DEVNULL, check=True)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024
tables = 8 * 10_000_000
print(f"peak memory at 10,000,000 nodes: {peak / 2**20:.1f} MiB, "
      f"the tables {tables / 2**20:.1f} MiB + {(peak - tables) / 2**20:.1f} MiB")
PY
