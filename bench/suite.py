#!/usr/bin/env python3
"""The benchmark: generates the scenes, times the programs on them in turns
(timing.py, alternate.py), counts their queries, checks that the images
compared have the same bytes (checks.py), prints the tables (tables.py) and
the goals (verdicts.py) and draws the crowd's plot (plot.py). bench/run.sh
builds the programs and calls this; it runs on the standard library alone,
matplotlib aside, which only the plot needs.

usage: suite.py --build DIR --unity DIR [--library PROGRAM [--library-packets PROGRAM]
                [--library-counting PROGRAM] [--library-timing PROGRAM]] [--plot PNG]
                [--quick] [--keep]
  --build    the bench preset's build directory (raytrace, raytrace_literal,
             raytrace_counting, bench/raytrace_floor, bench/scenegen,
             bench/index_setup)
  --unity    the bench-unity preset's build directory (raytrace_literal)
  --library  the program with the ray-tracing kernel library answering the
             queries; its rows are left out without it
  --library-packets  the same asking the view rays eight at a time
  --library-counting  the same counting the spheres the library hands to
             its callbacks, printed beside ours
  --library-timing  the same timing its answers by the kind of query
  --plot     where to draw the crowd's time per query (PNG)
  --quick    fewer runs and shorter limits, none of the largest crowds
  --keep     keep the scenes and images and print where

Exit status: 1 when two programs write different bytes for any scene, 2
when one cannot be run. Timings vary between machines and only print; the
bytes must not vary.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checks  # noqa: E402
import plot  # noqa: E402
import tables  # noqa: E402
import timing  # noqa: E402
import verdicts  # noqa: E402
from tables import Crowd  # noqa: E402


def crowds_for(quick):
    """The crowded family at the counts a tree is tested on."""
    counts = [("960x540", 12500), ("960x540", 100000)]
    if not quick:
        counts += [("960x540", 1000000), ("1920x1080", 50000), ("1920x1080", 200000)]
    return [Crowd(tables.crowd_name(size, n), size, n) for size, n in counts]


def run_benches(b):
    for name, _ in tables.BENCHES:
        b.generate(name, name)
        b.measure(name, ["literal", "indexed", "floor"])
        checks.same(b, name, "literal", "indexed")
        b.count(name)
        b.count_library(name)
    for name in ("sparse20", "dense2000"):
        copy = b.against(name, "unity", ["literal", "unity"])
        checks.same(b, copy, "literal", "unity")


def run_density(b):
    """The literal scan of the large density scenes would take an hour or
    more, so it traces only the bottom rows of each; the indexed program
    traces the whole image, and its first rows must be the literal ones.
    The crowded layout gets the density family's count: one sphere for
    every 384 pixels."""
    rows = b.config.crop_rows
    for layout in ("density", "crowded"):
        small = ["--spheres", "200"] if layout == "crowded" else []
        large = ["--spheres", "20000"] if layout == "crowded" else []
        b.generate(f"{layout}-small", layout, "--size", "320x240", *small)
        b.measure(f"{layout}-small", ["literal", "indexed", "floor"])
        checks.same(b, f"{layout}-small", "literal", "indexed")
        b.generate(f"{layout}-rows", layout, "--size", "3200x2400", "--rows", str(rows), *large)
        b.measure(f"{layout}-rows", ["literal"], min_runs=1)
        b.generate(f"{layout}-large", layout, "--size", "3200x2400", *large)
        b.measure(f"{layout}-large", ["indexed", "floor"], min_runs=1)
        checks.rows_same(b, f"{layout}-rows", f"{layout}-large", 3200, rows)


def literal_rows_of(crowd, config):
    """Rows enough for the literal scan to run seconds, not hours."""
    return max(1, min(config.crop_rows, 75000 // crowd.spheres))


def run_crowd(b, crowd, peers):
    """The crowd timed with its peers; the literal build would take hours on
    it, so the bytes are checked against the counting program's, and the
    literal scan traces its bottom rows only, for its time per query."""
    args = ["crowded", "--size", crowd.size, "--spheres", str(crowd.spheres)]
    b.generate(crowd.name, *args)
    b.measure(crowd.name, peers, **(b.config.big_runs if crowd.spheres > 20000 else b.config.crowd_runs))
    b.count(crowd.name)
    b.count_library(crowd.name)
    checks.same(b, crowd.name, "counting", "indexed")
    rows = literal_rows_of(crowd, b.config)
    cropped = tables.literal_rows(crowd)
    b.generate(cropped, *args, "--rows", str(rows))
    b.measure(cropped, ["literal"], min_runs=1, max_runs=1)
    b.count(cropped)
    checks.rows_same(b, cropped, crowd.name, int(crowd.size.split("x")[0]), rows)
    if crowd.spheres == 1000000:
        b.time_setup(crowd.name)


def run_crowds(b, crowds):
    peers = ["indexed", "floor"] + [p for p in ("library", "librarypackets") if p in b.programs]
    for crowd in crowds:
        run_crowd(b, crowd, peers)


def run_sizes(b):
    b.generate("size-256", "size", "--size", "256x256")
    b.measure("size-256", ["literal", "indexed"])
    checks.same(b, "size-256", "literal", "indexed")
    b.generate("size-4096", "size", "--size", "4096x4096")
    b.measure("size-4096", ["literal", "indexed"], min_runs=1)
    checks.same(b, "size-4096", "literal", "indexed")


def run_library(b):
    """The library on the bench scenes, in turns of its own with the program."""
    programs = ["indexed"] + [p for p in ("library", "librarypackets") if p in b.programs]
    if len(programs) > 1:
        for name, _ in tables.BENCHES:
            b.against(name, "library", programs)


def run(b, crowds):
    print(
        "generating scenes and timing (literal = plain scan, indexed = the program, floor = start and write):",
        file=sys.stderr,
    )
    run_benches(b)
    run_density(b)
    run_crowds(b, crowds)
    run_sizes(b)
    run_library(b)


def commit():
    """The checkout's commit, and whether it has changes not committed."""
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    try:
        head = subprocess.run(["git", "-C", root, "rev-parse", "--short", "HEAD"], capture_output=True, text=True)
        dirty = subprocess.run(["git", "-C", root, "status", "--porcelain", "--untracked-files=no"],
                               capture_output=True, text=True)
    except OSError:
        return "-"
    if head.returncode != 0:
        return "-"
    return head.stdout.strip() + (" with changes not committed" if dirty.stdout.strip() else "")


def print_tables(b, crowds, started):
    record, settings, library = b.record, b.config, "library" in b.programs
    sections = [
        lambda: tables.print_bench_table(record, settings, verdicts.TO_FLOOR),
        lambda: tables.print_crowd_table(record, settings, crowds, verdicts.QUERY_GROWTH),
        lambda: tables.print_query_table(record, crowds),
        lambda: tables.print_pixel_table(record, settings),
        lambda: tables.print_memory_table(record),
        lambda: tables.print_unity_lines(record, settings),
        lambda: tables.print_library_table(record, settings, crowds, library),
        lambda: tables.print_kind_table(record, crowds),
        lambda: tables.print_kind_times(record, crowds),
        lambda: verdicts.print_goals(record, crowds, library),
        lambda: tables.print_details(record, crowds),
    ]
    print(f"machine at the start: {started}")
    print(f"commit {commit()}")
    for section in sections:
        print()
        section()
    print()
    print(f"machine at the end: {timing.machine()}")


def programs_of(args):
    """The programs by name; None when one is not built."""
    programs = {
        "literal": os.path.join(args.build, "raytrace_literal"),
        "indexed": os.path.join(args.build, "raytrace"),
        "floor": os.path.join(args.build, "bench", "raytrace_floor"),
        "counting": os.path.join(args.build, "raytrace_counting"),
        "scenegen": os.path.join(args.build, "bench", "scenegen"),
        "setup": os.path.join(args.build, "bench", "index_setup"),
        # The literal program as one translation unit: how fast a plain
        # single-file build of the same code is, so the literal reference is
        # not a slow one.
        "unity": os.path.join(args.unity, "raytrace_literal"),
    }
    for name, path in (("library", args.library), ("librarypackets", args.library_packets),
                       ("librarycounting", args.library_counting), ("librarytiming", args.library_timing)):
        if path:
            programs[name] = path
    for name, path in programs.items():
        if not os.access(path, os.X_OK):
            print(f"bench/run.sh: {path} ({name}) is not built", file=sys.stderr)
            return None
    return programs


def parse(argv):
    parser = argparse.ArgumentParser(description="The benchmark's runs, byte checks and tables.")
    parser.add_argument("--build", required=True)
    parser.add_argument("--unity", required=True)
    parser.add_argument("--library")
    parser.add_argument("--library-packets")
    parser.add_argument("--library-counting")
    parser.add_argument("--library-timing")
    parser.add_argument("--plot")
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--keep", action="store_true")
    return parser.parse_args(argv)


def main(argv=None):
    args = parse(argv)
    programs = programs_of(args)
    if programs is None:
        return 2
    started = timing.machine()
    cpu = timing.pin_to_one_cpu()
    started += "" if cpu is None else f", every program timed on CPU {cpu}"
    work = tempfile.mkdtemp(prefix="raytrace-bench.", dir=os.environ.get("TMPDIR", "/tmp"))
    if args.keep:
        print(f"scenes and images are kept in {work}")
    b = timing.Bench(programs, work, timing.settings_for(args.quick))
    crowds = crowds_for(args.quick)
    begun = time.monotonic()
    try:
        run(b, crowds)
    except timing.Stop as stop:
        print(f"bench/run.sh: {stop}", file=sys.stderr)
        return 2
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    print_tables(b, crowds, started)
    print("the runs took %.0f s" % (time.monotonic() - begun))
    if args.plot:
        print(plot.draw(plot.series(b.record, crowds), args.plot, f"commit {commit()}; {started}"))
    if b.record.differ:
        print("FAILED: programs wrote different bytes", file=sys.stderr)
        return 1
    print("All images compared are identical.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
