#!/usr/bin/env bash
# The time from a Ctrl-C to the lab's "interrupted" message, at a terminal (a pseudo-terminal of
# 24 rows and 80 columns) on 10,000,000 nodes, for each long command: random, compress all,
# groups, load, new and draw. Each command is first timed whole, through a pipe (the command
# alone) and at the terminal (the command and the drawing of what it changed); then the Ctrl-C
# is typed early, midway and late in the command (at a tenth, half and nine tenths of its time
# through the pipe) and in its drawing (at a tenth, half and nine tenths of the time the
# terminal adds). Prints each case's time and message, and the largest of each command.
# Needs python3.
# Usage: bench/interrupt_latency.sh [the lab, build-bench/unionfind-lab by default]
set -euo pipefail
lab=${1:-build-bench/unionfind-lab}
state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
python3 - "$lab" "$state" <<'PY'
import fcntl, os, pty, select, struct, subprocess, sys, termios, time
lab, state = sys.argv[1], sys.argv[2]
nodes = b"10000000"
run_file = os.path.join(state, "run.txt").encode()
# The commands in the order they run, each from the forest the one before left: random's,
# as every other change is taken back (undo) once it has been timed.
commands = [b"random", b"compress all", b"groups", b"load " + run_file, b"new " + nodes, b"draw"]
changes = {b"compress all", b"load " + run_file, b"new " + nodes}

def read_until(fd, marks, tail=b""):  # reads until one of `marks`; returns the last bytes read
    while not any(mark in tail for mark in marks):
        ready, _, _ = select.select([fd], [], [], 120)
        if not ready:
            sys.exit("no answer from the lab")
        got = os.read(fd, 1 << 16)
        if not got:
            sys.exit("the lab ended")
        tail = (tail + got)[-4096:]  # a listing of millions of nodes is not kept
    return tail

# Through a pipe the lab writes each result as one line, and draws nothing.
piped = subprocess.Popen([lab, nodes], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
read_until(piped.stdout.fileno(), [b"\n"])
def through_pipe(line):  # the command alone, in seconds
    piped.stdin.write(line + b"\n")
    piped.stdin.flush()
    start = time.monotonic()
    read_until(piped.stdout.fileno(), [b"\n"])
    return time.monotonic() - start
through_pipe(b"seed 1")
alone = {}
for line in commands:
    if line == b"draw":
        alone[line] = 0.0  # only the drawing
        continue
    if line.startswith(b"load"):
        through_pipe(b"save " + run_file)
    alone[line] = through_pipe(line)
    if line in changes:
        through_pipe(b"undo")
piped.stdin.write(b"quit\n")
piped.stdin.close()
piped.wait()

pid, fd = pty.fork()
if pid == 0:
    os.environ["XDG_STATE_HOME"] = state  # the history goes there
    os.execv(lab, [lab, nodes])
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
def run(line):  # to the next prompt, in seconds
    os.write(fd, line + b"\r")
    start = time.monotonic()
    read_until(fd, [b"lab> "])
    return time.monotonic() - start
def interrupt(line, delay):  # from the Ctrl-C to the message, in seconds, and the message
    os.write(fd, line + b"\r")
    time.sleep(delay)
    os.write(fd, b"\x03")
    typed = time.monotonic()
    tail = read_until(fd, [b"interrupted", b"lab> "])
    answered = time.monotonic()
    if b"interrupted" in tail:
        tail = read_until(fd, [b"lab> "], tail[tail.rfind(b"unionfind-lab"):])
    said = [l for l in tail.decode(errors="replace").splitlines() if "interrupted" in l]
    return answered - typed, said[0].strip() if said else "(done before the Ctrl-C)"
read_until(fd, [b"lab> "])
run(b"seed 1")
worst = {}
print(f"{'command':13} {'Ctrl-C in':20} {'at':>6}  {'to the message':>14}")
for line in commands:
    name = line.split(b" ")[0].decode() if line != b"compress all" else "compress all"
    whole = run(line)
    if line in changes:
        run(b"undo")
    command, drawing = alone[line], max(whole - alone[line], 0.0)
    print(f"{name:13} {'(timed whole)':20} {whole:5.2f}s  the command {command:.2f} s through a pipe")
    points = [("the command", command * part) for part in (0.1, 0.5, 0.9) if command > 0]
    if line != b"groups":  # a listing changes nothing, and nothing is drawn after it
        points += [("its drawing", command + drawing * part) for part in (0.1, 0.5, 0.9)]
    for part, (where, delay) in zip(["early", "midway", "late"] * 2, points):
        taken, said = interrupt(line, delay)
        if said.startswith("unionfind-lab"):
            worst[name] = max(worst.get(name, 0), taken)
        print(f"{name:13} {where + ', ' + part:20} {delay:5.2f}s  {taken * 1000:11.0f} ms  {said}")
for name, taken in worst.items():
    print(f"{name:13} at most {taken * 1000:.0f} ms from the Ctrl-C to the message")
os.write(fd, b"quit\r")
os.waitpid(pid, 0)
PY
