#!/usr/bin/env bash
# The time from a Ctrl-C to the lab's "interrupted" message, at a terminal (a pseudo-terminal of
# 24 rows and 80 columns) on 10,000,000 nodes: the Ctrl-C typed at a range of delays after the
# line, so that it lands in the command and in the drawing of what it changed (random, compress
# all) or in the drawing of draw. Prints each delay's time, and the largest of each command.
# Needs python3.
# Usage: bench/interrupt_latency.sh [the lab, build-bench/unionfind-lab by default]
set -euo pipefail
lab=${1:-build-bench/unionfind-lab}
state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
python3 - "$lab" "$state" <<'PY'
import fcntl, os, pty, select, struct, sys, termios, time
lab, state = sys.argv[1], sys.argv[2]
pid, fd = pty.fork()
if pid == 0:
    os.environ["XDG_STATE_HOME"] = state  # the history goes there
    os.execv(lab, [lab, "10000000"])
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
def read_until(marks, seen=b""):
    while not any(mark in seen for mark in marks):
        ready, _, _ = select.select([fd], [], [], 120)
        if not ready:
            sys.exit("no answer from the lab")
        seen += os.read(fd, 1 << 16)
    return seen
def run(line):  # to the next prompt, in seconds
    os.write(fd, line + b"\r")
    start = time.monotonic()
    read_until([b"lab> "])
    return time.monotonic() - start
def interrupt(line, delay):  # from the Ctrl-C to the message, in seconds, and the message
    os.write(fd, line + b"\r")
    time.sleep(delay)
    os.write(fd, b"\x03")
    typed = time.monotonic()
    seen = read_until([b"interrupted", b"lab> "])
    answered = time.monotonic()
    if not seen.rstrip().endswith(b"lab>"):
        seen = read_until([b"lab> "], seen)
    said = [l for l in seen.decode(errors="replace").splitlines() if "interrupted" in l]
    return answered - typed, said[0].strip() if said else "(done before the Ctrl-C)"
read_until([b"lab> "])
run(b"seed 1")
print(f"random: {run(b'random') * 1000:.0f} ms to the prompt, its drawing included")
worst = {}
for line, delays in ((b"draw", (0.2, 0.4, 0.6)),
                     (b"compress all", (0.5, 1.5, 2.5, 3.5)),
                     (b"undo", ()),
                     (b"random", (0.5, 1.0, 2.0, 3.0, 4.0, 5.0))):
    if not delays:
        run(line)
        continue
    for delay in delays:
        taken, said = interrupt(line, delay)
        if said.startswith("unionfind-lab"):
            worst[line] = max(worst.get(line, 0), taken)
        print(f"{line.decode():13} Ctrl-C at {delay:3.1f} s: {taken * 1000:4.0f} ms  {said}")
for line, taken in worst.items():
    print(f"{line.decode():13} at most {taken * 1000:.0f} ms from the Ctrl-C to the message")
os.write(fd, b"quit\r")
os.waitpid(pid, 0)
PY
