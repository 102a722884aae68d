#!/usr/bin/env python3
"""Times one to three programs in turns, each in its own working directory.

usage: alternate.py [--budget S] [--min-runs N] [--max-runs N] [--timeout S]
                    DIR PROGRAM [DIR PROGRAM [DIR PROGRAM]]

The programs run one after the other, the order swapped every round, so a
machine that slows down or speeds up during the run affects both alike. A
first run of each, under /usr/bin/time, measures its peak memory and warms
the caches; it is not timed. Rounds go on until min-runs are counted and
then while the budget (seconds of counted time) and max-runs allow. A run
longer than the timeout is stopped and that program is not run again. The
median is given, not the mean: on a shared machine one run in ten can take
twice as long.

Prints one line a program, in the order given: "ok MEDIAN_SECONDS
PEAK_RSS_KB RUNS", or "timeout SECONDS PEAK_RSS_KB 0" when it was stopped.
Then, for every two programs I < J (numbered from 0), a line "pair I J
I_OVER_J J_OVER_I ROUNDS" gives the medians of the ratios of the rounds both
finished: runs made side by side see the same state of the machine, so these
ratios hold better than a ratio of medians when the machine changes speed.
Exits 1 when a program fails.

bench/suite.py calls time_in_turns directly.
"""

import argparse
import dataclasses
import os
import signal
import statistics
import subprocess
import sys
import threading
import time


class ProgramFailed(Exception):
    """A program exited with a status other than 0."""


@dataclasses.dataclass
class Outcome:
    """What the runs of one program gave: status is "ok" or "timeout"."""

    status: str
    median: float
    peak_kb: int
    runs: int


def peak_rss(directory, program, timeout):
    """Peak RSS in KB of one run, or None when it went past the timeout.

    The program is started by /usr/bin/time, which reports its peak RSS: a
    child forked from this interpreter would count the interpreter's pages.
    """
    report = os.path.join(os.path.abspath(directory), ".peak-rss")
    command = ["/usr/bin/time", "-f", "%M", "-o", report, program]
    # A group of its own, so that a run stopped is stopped with its program:
    # GNU time does not pass a kill on.
    child = subprocess.Popen(command, cwd=directory, stdin=subprocess.DEVNULL, start_new_session=True)
    try:
        child.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(child.pid, signal.SIGKILL)
        child.wait()
        if os.path.exists(report):
            os.remove(report)
        return None
    if child.returncode != 0:
        raise ProgramFailed(f"{program} in {directory} exited with status {child.returncode}")
    with open(report) as f:
        rss = int(f.read().split()[-1])
    os.remove(report)
    return rss


def run_once(directory, program, timeout):
    """Wall seconds and whether it finished in time.

    Started directly, without a wrapper, so that what is timed is the
    program and the launch every program needs, not a second process.
    """
    # A blocking wait, with a timer to stop a run that goes on too long:
    # wait(timeout=...) polls with growing sleeps and would notice the end of
    # a 5 ms run only at the next poll, up to 2 ms late.
    start = time.perf_counter()
    child = subprocess.Popen([program], cwd=directory, stdin=subprocess.DEVNULL)
    timer = threading.Timer(timeout, child.kill)
    timer.start()
    child.wait()
    elapsed = time.perf_counter() - start
    timer.cancel()
    if elapsed >= timeout:
        return timeout, False
    if child.returncode != 0:
        raise ProgramFailed(f"{program} in {directory} exited with status {child.returncode}")
    return elapsed, True


def warm_up(programs, timeout):
    """The first run of each: its peak memory, or None when it was stopped."""
    return [peak_rss(directory, program, timeout) for directory, program in programs]


def one_round(programs, order, stopped, timeout):
    """Each program not stopped once, in the order given: {index: seconds}
    of those that finished; those that went past the timeout are stopped."""
    round_times = {}
    for k in order:
        if stopped[k]:
            continue
        seconds, finished = run_once(programs[k][0], programs[k][1], timeout)
        if finished:
            round_times[k] = seconds
        else:
            stopped[k] = True
    return round_times


def side_by_side(history, count):
    """For every two programs i < j that finished a round together,
    (i_over_j, j_over_i, rounds): the medians of their rounds' ratios."""
    pairs = {}
    for i in range(count):
        for j in range(i + 1, count):
            paired = [(r[i], r[j]) for r in history if i in r and j in r]
            if paired:
                forward = statistics.median(a / b for a, b in paired)
                backward = statistics.median(b / a for a, b in paired)
                pairs[(i, j)] = (forward, backward, len(paired))
    return pairs


def time_in_turns(programs, budget=20.0, min_runs=3, max_runs=10, timeout=120.0):
    """Times the (directory, program) pairs in turns.

    Returns an outcome a program, in the order given, and for every two
    programs i < j that finished a round together, pairs[(i, j)] =
    (i_over_j, j_over_i, rounds). Raises ProgramFailed when one fails.
    """
    programs = [(directory, os.path.abspath(program)) for directory, program in programs]
    times = [[] for _ in programs]
    # The first run of each measures its memory and warms the caches.
    peaks = warm_up(programs, timeout)
    stopped = [rss is None for rss in peaks]
    counted = 0.0
    # Each round's times, by program, for the side-by-side ratios.
    history = []
    while True:
        order = list(range(len(programs)))
        if len(history) % 2 == 1:
            order.reverse()
        round_times = one_round(programs, order, stopped, timeout)
        history.append(round_times)
        for k, seconds in round_times.items():
            times[k].append(seconds)
            counted += seconds
        runs = max(len(t) for t in times)
        if all(stopped) or runs >= max_runs or (runs >= min_runs and counted >= budget):
            break
    outcomes = []
    for k in range(len(programs)):
        if stopped[k]:
            outcomes.append(Outcome("timeout", timeout, peaks[k] or 0, 0))
        else:
            outcomes.append(Outcome("ok", statistics.median(times[k]), peaks[k], len(times[k])))
    return outcomes, side_by_side(history, len(programs))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--budget", type=float, default=20.0)
    parser.add_argument("--min-runs", type=int, default=3)
    parser.add_argument("--max-runs", type=int, default=10)
    parser.add_argument("--timeout", type=float, default=120.0)
    parser.add_argument("pairs", nargs="+")
    args = parser.parse_args()
    if len(args.pairs) not in (2, 4, 6):
        parser.error("give one to three DIR PROGRAM pairs")
    programs = [(args.pairs[i], args.pairs[i + 1]) for i in range(0, len(args.pairs), 2)]
    try:
        outcomes, pairs = time_in_turns(programs, args.budget, args.min_runs, args.max_runs, args.timeout)
    except ProgramFailed as failure:
        sys.exit(str(failure))
    for o in outcomes:
        if o.status == "ok":
            print(f"ok {o.median:.6f} {o.peak_kb} {o.runs}")
        else:
            print(f"timeout {args.timeout:.3f} {o.peak_kb} 0")
    for (i, j), (forward, backward, rounds) in sorted(pairs.items()):
        print(f"pair {i} {j} {forward:.6f} {backward:.6f} {rounds}")


if __name__ == "__main__":
    main()
