#!/usr/bin/env python3
"""Whole-process start-up runs of two programs, paired A B A B.

  paired_start.py [--pairs N] [--exit-ms MS] NAME=COMMAND NAME=COMMAND
  paired_start.py --help

Each COMMAND is run N times in turn with the other (after one warm-up run
of each), with ROVANA_SMOKE_EXIT_MS=MS (default 0: the window closes at the
first turn of the event loop after it is shown). Per program it prints the
median wall time and the median CPU time (user + system, the web engine's
helper processes included: this script makes itself their subreaper, so
helpers that outlive their parent are reaped and counted here too), and the
ratio B / A of both medians.

The programs are Rovana in a program folder (the full vehicle written by
full_vehicle, or an empty one) and bare_webview; the environment is the
caller's (QT_QPA_PLATFORM=offscreen or a DISPLAY, QTWEBENGINE_DISABLE_SANDBOX
as root, XDG folders out of the user's home).
"""
import ctypes
import os
import shlex
import signal
import statistics
import subprocess
import sys
import time


PR_SET_CHILD_SUBREAPER = 36
# How long the helpers of a run that has exited may take to end.
HELPERS_GRACE_S = 30


def become_subreaper():
    """Descendants orphaned by a run (the web engine's zygote and renderers)
    are then reparented here, so their CPU time reaches os.times() when they
    are reaped."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        sys.exit(f"paired_start.py: prctl(PR_SET_CHILD_SUBREAPER): {os.strerror(ctypes.get_errno())}")


def reap_helpers():
    """Waits for every descendant the run left behind, within a bound."""
    def late(signum, frame):
        raise TimeoutError

    previous = signal.signal(signal.SIGALRM, late)
    signal.alarm(HELPERS_GRACE_S)
    try:
        while True:
            os.waitpid(-1, 0)
    except ChildProcessError:
        pass
    except TimeoutError:
        sys.stderr.write("paired_start.py: helper processes still running; their CPU is not counted\n")
    finally:
        signal.alarm(0)
        signal.signal(signal.SIGALRM, previous)


def run(command, exit_ms):
    env = dict(os.environ, ROVANA_SMOKE_EXIT_MS=str(exit_ms))
    before = os.times()
    start = time.perf_counter()
    subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    wall = time.perf_counter() - start
    reap_helpers()
    after = os.times()
    cpu = (after.children_user - before.children_user) + (after.children_system - before.children_system)
    return wall, cpu


def usage_error(message):
    sys.stderr.write(f"paired_start.py: {message}\n{__doc__}")
    sys.exit(2)


def options(args):
    """The pairs and exit time the options ask for, and the arguments after them."""
    pairs, exit_ms = 15, 0
    while args and args[0].startswith("-"):
        option = args[0]
        if option in ("-h", "--help"):
            print(__doc__.strip())
            sys.exit(0)
        if option not in ("--pairs", "--exit-ms"):
            usage_error(f"unknown option {option}")
        if len(args) < 2:
            usage_error(f"{option} needs a number")
        try:
            value = int(args[1])
        except ValueError:
            usage_error(f"{option} needs a number, not {args[1]!r}")
        if option == "--pairs":
            pairs = value
        else:
            exit_ms = value
        args = args[2:]
    return pairs, exit_ms, args


def ratio(b, a):
    return f"{b / a:.2f}x" if a > 0 else "n/a (nothing measured for the first)"


def main():
    pairs, exit_ms, args = options(sys.argv[1:])
    if len(args) != 2 or any("=" not in a for a in args):
        usage_error("two programs are needed, each as NAME=COMMAND")
    programs = [(a.split("=", 1)[0], shlex.split(a.split("=", 1)[1])) for a in args]
    become_subreaper()
    for _, command in programs:
        run(command, exit_ms)
    times = {name: [] for name, _ in programs}
    for _ in range(pairs):
        for name, command in programs:
            times[name].append(run(command, exit_ms))
    medians = {}
    for name, _ in programs:
        wall = statistics.median(t[0] for t in times[name])
        cpu = statistics.median(t[1] for t in times[name])
        medians[name] = (wall, cpu)
        print(f"{name}: wall {wall * 1000:.0f} ms, cpu {cpu * 1000:.0f} ms (median of {pairs})")
    (a, (wa, ca)), (b, (wb, cb)) = medians.items()
    print(f"{b} / {a}: wall {ratio(wb, wa)}, cpu {ratio(cb, ca)}")


if __name__ == "__main__":
    main()
