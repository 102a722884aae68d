#!/usr/bin/env python3
"""The benchmark: generates the scenes, times the programs on them in turns
(alternate.py), counts their queries, checks that the images compared have
the same bytes and prints the tables. bench/run.sh builds the programs and
calls this; it runs on the standard library alone.

usage: suite.py --build DIR --unity DIR [--library PROGRAM [--library-counting PROGRAM]]
                [--quick] [--keep]
  --build    the bench preset's build directory (raytrace, raytrace_literal,
             raytrace_counting, bench/raytrace_floor, bench/scenegen,
             bench/index_setup)
  --unity    the bench-unity preset's build directory (raytrace_literal)
  --library  the program with the ray-tracing kernel library answering the
             queries; its rows are left out without it
  --library-counting  the same program counting the spheres the library
             hands to its callbacks, printed beside ours
  --quick    fewer runs and shorter limits, none of the largest crowds
  --keep     keep the scenes and images and print where

Exit status: 1 when two programs write different bytes for any scene, 2
when one cannot be run. Timings vary between machines and only print; the
bytes must not vary.
"""

import argparse
import dataclasses
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import alternate  # noqa: E402


class Stop(Exception):
    """Something could not be run: the benchmark ends with status 2."""


@dataclasses.dataclass
class Settings:
    """How long each scene is timed: alternate.py's budget, runs and timeout."""

    runs: dict
    crowd_runs: dict
    big_runs: dict
    timeout: int
    crop_rows: int


def settings_for(quick):
    # Runs alternate literal, indexed, floor, then floor, indexed, literal,
    # ... until the budget of counted seconds is spent; a run longer than the
    # timeout is stopped. The crowded scenes take seconds a run and get fewer.
    if quick:
        return Settings(
            runs=dict(budget=5, min_runs=1, max_runs=3),
            crowd_runs=dict(budget=2, min_runs=1, max_runs=2),
            big_runs=dict(min_runs=1, max_runs=1),
            timeout=30,
            crop_rows=3,
        )
    return Settings(
        runs=dict(budget=20, min_runs=3, max_runs=10),
        crowd_runs=dict(budget=5, min_runs=3, max_runs=7),
        big_runs=dict(budget=30, min_runs=3, max_runs=5),
        timeout=120,
        crop_rows=6,
    )


# The goals the figures are printed beside. A goal is (sense, limit): the
# figure must be at most ("<=") or at least (">=") the limit.
SPEED_OVER_LIBRARY = {12500: 1.25, 100000: 1.25, 1000000: 1.25}
SPEED_OVER_LIBRARY_1080P = 1.5
SETUP_SECONDS = 0.5
PEAK_1M_KB = 139 * 1000
QUERY_GROWTH = {100000: 2.0, 1000000: 2.0}
TO_FLOOR = {"example": 1.2, "sparse20": 2.0, "dense2000": 12.0}
# Peak memory is flat when a 4096x4096 image takes no more than this over a
# 256x256 one: a few rows' worth, far below the 48 MB of the image.
FLAT_KB = 512


class Bench:
    """The state of one run of the benchmark: the programs, where the scenes
    are written, and what was measured, keyed by scene and program."""

    def __init__(self, programs, work, config):
        self.programs = programs  # name -> path
        self.work = work
        self.config = config
        self.outcome = {}  # (scene, program) -> alternate.Outcome
        self.ratio = {}  # (scene, a, b) -> a's time over b's, side by side
        self.counts = {}  # scene -> the counting program's line
        self.queries = {}  # scene -> queries
        self.firsthits = {}  # scene -> first hits
        self.counted = set()  # scenes the counting program finished
        self.library_tests = {}  # scene -> spheres the library's callbacks decided a query
        self.setup = {}  # scene -> index_setup's fields
        self.checked = []  # lines of the byte checks
        self.differ = False

    def dir(self, name, program):
        return os.path.join(self.work, name, program)

    def image(self, name, program):
        return os.path.join(self.dir(name, program), "test.tga")

    def generate(self, name, *arguments, programs=("literal", "indexed", "floor", "counting", "library", "librarycounting")):
        """One scene.txt from scenegen, linked into a directory for each
        program."""
        os.makedirs(os.path.join(self.work, name), exist_ok=True)
        scene = os.path.join(self.work, name, "scene.txt")
        with open(scene, "wb") as out:
            if subprocess.run([self.programs["scenegen"], *arguments], stdout=out).returncode != 0:
                raise Stop(f"scenegen {' '.join(arguments)} failed")
        self.link(name, scene, programs)

    def link(self, name, scene, programs):
        for program in programs:
            os.makedirs(self.dir(name, program), exist_ok=True)
            os.link(scene, os.path.join(self.dir(name, program), "scene.txt"))

    def measure(self, name, programs, **overrides):
        """Times the programs named on the scene, in turns: the usual runs,
        with overrides of alternate.py's budget, min_runs and max_runs."""
        print(f"  timing {name} ({', '.join(programs)})", file=sys.stderr)
        options = dict(self.config.runs)
        options.update(overrides)
        pairs = [(self.dir(name, p), self.programs[p]) for p in programs]
        try:
            outcomes, ratios = alternate.time_in_turns(pairs, timeout=self.config.timeout, **options)
        except alternate.ProgramFailed as failure:
            raise Stop(str(failure)) from failure
        for program, o in zip(programs, outcomes):
            self.outcome[(name, program)] = o
        for (i, j), (forward, backward, _) in ratios.items():
            self.ratio[(name, programs[i], programs[j])] = forward
            self.ratio[(name, programs[j], programs[i])] = backward

    def ok(self, name, program):
        o = self.outcome.get((name, program))
        return o is not None and o.status == "ok"

    def finished(self, name, program):
        return name in self.counted if program == "counting" else self.ok(name, program)

    def record(self, name, pair, result):
        self.checked.append("%-22s %-20s %s" % (name, pair, result))

    def same(self, name, a, b):
        """Whether programs a and b wrote the same image of the scene."""
        if not (self.finished(name, a) and self.finished(name, b)):
            result = "not compared: a run was stopped"
        else:
            where = first_difference(self.image(name, a), self.image(name, b))
            if where is None:
                result = "identical"
            else:
                result = "DIFFERENT"
                self.differ = True
                print(f"bench/run.sh: {name}: {b} wrote other bytes than {a}:", file=sys.stderr)
                print(f"{self.image(name, a)} {self.image(name, b)} differ: {where}", file=sys.stderr)
        self.record(name, f"{a}, {b}", result)

    def rows_same(self, cropped, whole, width):
        """The literal image of the bottom rows against the first rows of the
        indexed image of the whole scene."""
        rows = self.config.crop_rows
        if not (self.ok(whole, "indexed") and self.ok(cropped, "literal")):
            result = "not compared: a run was stopped"
        elif first_difference(self.image(cropped, "literal"), self.image(whole, "indexed"), 18, rows * width * 3):
            result = f"DIFFERENT in the first {rows} rows"
            self.differ = True
            print(f"bench/run.sh: {whole}: the first {rows} rows differ from the literal scan", file=sys.stderr)
        else:
            result = f"identical in the first {rows} rows"
        self.record(whole, "literal, indexed", result)

    def counted_line(self, name, program):
        """The two lines a counting program prints on the scene, joined; None
        when it failed or was stopped."""
        print(f"  counting {name} ({program})", file=sys.stderr)
        directory = self.dir(name, program)
        with open(os.path.join(directory, "counts.txt"), "wb") as err:
            try:
                status = subprocess.run(
                    [self.programs[program]], cwd=directory, stderr=err, timeout=self.config.timeout
                ).returncode
            except subprocess.TimeoutExpired:
                status = None
        if status != 0:
            print(f"bench/run.sh: {name}: the {program} program failed or was stopped", file=sys.stderr)
            return None
        with open(os.path.join(directory, "counts.txt")) as f:
            return " ".join(f.read().split())

    def count(self, name):
        """The queries of the scene, from one run of the counting program,
        whose image must be the indexed program's."""
        line = self.counted_line(name, "counting")
        if line is None:
            return
        self.counts[name] = line
        fields = counted_fields(line)
        if "queries" in fields:
            self.queries[name] = int(fields["queries"])
        if "firsthits" in fields:
            self.firsthits[name] = int(fields["firsthits"])
        self.counted.add(name)

    def count_library(self, name):
        """The spheres the library hands to its callbacks on the scene, a
        query, beside ours: how many its tree leaves to decide."""
        if "librarycounting" not in self.programs:
            return
        line = self.counted_line(name, "librarycounting")
        if line is None:
            return
        fields = counted_fields(line)
        if int(fields.get("queries", 0)) > 0 and "spheretests" in fields:
            self.library_tests[name] = int(fields["spheretests"]) / int(fields["queries"])

    def tests_per_query(self, name):
        """Our spheres decided a query and the library's, as printed."""
        fields = counted_fields(self.counts.get(name, ""))
        ours = None
        if int(fields.get("queries", 0)) > 0 and "spheretests" in fields:
            ours = int(fields["spheretests"]) / int(fields["queries"])
        theirs = self.library_tests.get(name)
        return "%s / %s" % tuple("-" if v is None else "%.1f" % v for v in (ours, theirs))

    def against(self, name, suffix, programs):
        """The programs on the scene in turns of their own, kept as the scene
        name-suffix, so the main table's times stay their own."""
        copy = f"{name}-{suffix}"
        self.link(copy, os.path.join(self.work, name, "scene.txt"), programs)
        self.measure(copy, programs)
        return copy

    def time_setup(self, name):
        """buildIndex on the scene, and its tree, view sweep and list cache
        alone, each best of three."""
        print(f"  timing the index's setup on {name}", file=sys.stderr)
        directory = self.dir(name, "indexed")
        try:
            done = subprocess.run(
                [self.programs["setup"], "3"],
                cwd=directory,
                stdout=subprocess.PIPE,
                text=True,
                timeout=self.config.timeout,
            )
        except subprocess.TimeoutExpired as stopped:
            raise Stop(f"index_setup on {name} went past {self.config.timeout} s") from stopped
        if done.returncode != 0:
            raise Stop(f"index_setup on {name} exited with status {done.returncode}")
        self.setup[name] = {k: float(v) for k, v in (f.split("=", 1) for f in done.stdout.split())}

    # The figures, as the tables print them.

    def duration(self, name, program):
        """The median time, or the limit it went past."""
        o = self.outcome.get((name, program))
        if o is None:
            return "-"
        if o.status != "ok":
            return f">{self.config.timeout} s"
        return "%.1f ms" % (o.median * 1000) if o.median < 1 else "%.2f s" % o.median

    def ratio_of(self, name, a, b):
        """a's time over b's, from the runs made side by side."""
        r = self.ratio.get((name, a, b))
        return "-" if r is None else "%.2fx" % r

    def ns_per_query(self, name):
        """The indexed program's time over the scene's queries."""
        if not self.ok(name, "indexed") or name not in self.queries:
            return "-"
        return "%.0f" % (self.outcome[(name, "indexed")].median * 1e9 / self.queries[name])

    def per_pixel(self, name, program, pixels):
        """Microseconds a pixel."""
        return "%.3f" % (self.outcome[(name, program)].median * 1e6 / pixels) if self.ok(name, program) else "-"

    def rss(self, name, program):
        o = self.outcome.get((name, program))
        return None if o is None else o.peak_kb


def first_difference(a, b, skip=0, length=None):
    """None when the files hold the same bytes (from offset skip, length
    bytes at most, as cmp -i -n), else where they first differ."""
    with open(a, "rb") as f, open(b, "rb") as g:
        f.seek(skip)
        g.seek(skip)
        x = f.read() if length is None else f.read(length)
        y = g.read() if length is None else g.read(length)
    if x == y:
        return None
    for k, (p, q) in enumerate(zip(x, y)):
        if p != q:
            return f"byte {skip + k + 1}"
    return f"EOF after byte {skip + min(len(x), len(y))}"


def growth(a, b):
    """b over a, each as printed, or - when either is missing or a is 0."""
    return "-" if a == "-" or b == "-" or float(a) == 0 else "%.2fx" % (float(b) / float(a))


def millions(n):
    return "-" if n is None else "%.2f M" % (n / 1e6)


def counted_fields(line):
    """The key=value fields of a counting program's line."""
    return dict(field.split("=", 1) for field in line.split() if "=" in field)


def megabytes(kb):
    return "-" if kb is None else "%.0f MB" % (kb / 1000)


def verdict(value, sense, limit):
    """Whether a figure meets its goal; one that misses it is marked, and
    the run goes on."""
    if value is None:
        return "not measured"
    return "met" if ((value <= limit) if sense == "<=" else (value >= limit)) else "MISSED"


def print_row(widths, cells):
    print(" ".join(("%-" if k == 0 else "%") + str(w) + "s" for k, w in enumerate(widths)) % tuple(cells))


def run(b, quick, library):
    config = b.config
    print(
        "generating scenes and timing (literal = plain scan, indexed = the program, floor = start and write):",
        file=sys.stderr,
    )
    for name in ("example", "sparse20", "dense2000"):
        b.generate(name, name)
        b.measure(name, ["literal", "indexed", "floor"])
        b.same(name, "literal", "indexed")
        b.count(name)
        b.count_library(name)
    for name in ("sparse20", "dense2000"):
        copy = b.against(name, "unity", ["literal", "unity"])
        b.same(copy, "literal", "unity")

    # The literal scan of the large density scenes would take an hour or
    # more, so it traces only the bottom rows of each; the indexed program
    # traces the whole image, and its first rows must be the literal ones.
    # The crowded layout gets the density family's count: one sphere for
    # every 384 pixels.
    for layout in ("density", "crowded"):
        small = ["--spheres", "200"] if layout == "crowded" else []
        large = ["--spheres", "20000"] if layout == "crowded" else []
        b.generate(f"{layout}-small", layout, "--size", "320x240", *small)
        b.measure(f"{layout}-small", ["literal", "indexed", "floor"])
        b.same(f"{layout}-small", "literal", "indexed")
        b.generate(f"{layout}-rows", layout, "--size", "3200x2400", "--rows", str(config.crop_rows), *large)
        b.measure(f"{layout}-rows", ["literal"], min_runs=1)
        b.generate(f"{layout}-large", layout, "--size", "3200x2400", *large)
        b.measure(f"{layout}-large", ["indexed", "floor"], min_runs=1)
        b.rows_same(f"{layout}-rows", f"{layout}-large", 3200)

    # The crowded family at the counts a tree is tested on; the literal
    # build would take hours, so the bytes are checked against the counting
    # program. The library, where it is built, takes its turns beside the
    # program.
    crowds = [("crowded-12500", "960x540", 12500), ("crowded-100000", "960x540", 100000)]
    if not quick:
        crowds += [("crowded-1000000", "960x540", 1000000), ("crowded-1080p-50000", "1920x1080", 50000)]
    peers = ["indexed", "floor"] + (["library"] if library else [])
    for name, size, spheres in crowds:
        b.generate(name, "crowded", "--size", size, "--spheres", str(spheres))
        b.measure(name, peers, **(config.big_runs if spheres > 20000 else config.crowd_runs))
        b.count(name)
        b.count_library(name)
        b.same(name, "counting", "indexed")
        if spheres == 1000000:
            b.time_setup(name)

    b.generate("size-256", "size", "--size", "256x256")
    b.measure("size-256", ["literal", "indexed"])
    b.same("size-256", "literal", "indexed")
    b.generate("size-4096", "size", "--size", "4096x4096")
    b.measure("size-4096", ["literal", "indexed"], min_runs=1)
    b.same("size-4096", "literal", "indexed")

    # The library on the bench scenes, in turns of its own with the program.
    library_copies = {}
    if library:
        for name in ("example", "sparse20", "dense2000"):
            library_copies[name] = b.against(name, "library", ["indexed", "library"])

    print_tables(b, crowds, library, library_copies)


def print_tables(b, crowds, library, library_copies):
    config = b.config
    benches = [
        ("example", "example 320x240, 1 sphere"),
        ("sparse20", "sparse20 1920x1080, 20 spheres"),
        ("dense2000", "dense2000 640x480, 2000 spheres"),
    ]
    wide = [34, 9, 9, 9, 9, 9, 9, 9]
    print()
    print_row(wide, ["scene", "literal", "indexed", "floor", "literal/", "indexed/", "queries", "ns/"])
    print_row(wide, ["", "", "", "", "indexed", "floor", "", "query"])
    for name, label in benches:
        print_row(
            wide,
            [
                label,
                b.duration(name, "literal"),
                b.duration(name, "indexed"),
                b.duration(name, "floor"),
                b.ratio_of(name, "literal", "indexed"),
                b.ratio_of(name, "indexed", "floor"),
                millions(b.queries.get(name)),
                b.ns_per_query(name),
            ],
        )
    print(
        "  (goals: example <= %gx the floor, sparse20 <= %gx, dense2000 <= %gx)"
        % (TO_FLOOR["example"], TO_FLOOR["sparse20"], TO_FLOOR["dense2000"])
    )

    print()
    print_row(wide, ["crowded family", "indexed", "floor", "indexed/", "queries", "first", "ns/", "growth"])
    print_row(wide, ["", "", "", "floor", "", "hits", "query", ""])
    base = b.ns_per_query("crowded-12500")
    for name, size, spheres in crowds:
        print_row(
            wide,
            [
                f"{size}, {spheres} spheres",
                b.duration(name, "indexed"),
                b.duration(name, "floor"),
                b.ratio_of(name, "indexed", "floor"),
                millions(b.queries.get(name)),
                millions(b.firsthits.get(name)),
                b.ns_per_query(name),
                growth(base, b.ns_per_query(name)),
            ],
        )
    print(
        "  growth: time per query over that of 12500 spheres (goals: <= %gx at 100000, <= %gx at 1000000)"
        % (QUERY_GROWTH[100000], QUERY_GROWTH[1000000])
    )

    print()
    small_pixels = 320 * 240
    rows_pixels = config.crop_rows * 3200
    large_pixels = 3200 * 2400
    pixel = [34, 13, 13, 9]
    print_row(pixel, ["time per pixel (us), 1 sphere", "320x240", "3200x2400", "growth"])
    print_row(pixel, ["per 384 pixels", "200 spheres", "20000", ""])
    for layout in ("density", "crowded"):
        small = b.per_pixel(f"{layout}-small", "literal", small_pixels)
        large = b.per_pixel(f"{layout}-rows", "literal", rows_pixels)
        print_row(pixel, [f"{layout}, literal*", small, large, growth(small, large)])
        small = b.per_pixel(f"{layout}-small", "indexed", small_pixels)
        large = b.per_pixel(f"{layout}-large", "indexed", large_pixels)
        print_row(pixel, [f"{layout}, indexed", small, large, growth(small, large)])
    print(f"  * the literal scan is timed on the bottom {config.crop_rows} rows of the 3200x2400 scenes; its growth is")
    print("    expected near 100x, a hundred times the spheres at the same density (goal: indexed <= 1.5x)")

    print()
    memory = [34, 9, 9, 9]
    print_row(memory, ["peak memory (KB)", "256x256", "4096x4096", "growth"])
    for program in ("literal", "indexed"):
        small, large = b.rss("size-256", program), b.rss("size-4096", program)
        print_row(memory, [program, small, large, f"{large - small} KB"])

    print()
    for name in ("sparse20", "dense2000"):
        copy = f"{name}-unity"
        print(
            f"literal build against its one-file build, {name}: {b.duration(copy, 'literal')} against"
            f" {b.duration(copy, 'unity')}, speed {b.ratio_of(copy, 'unity', 'literal')} (one-file time / literal time)"
        )

    print()
    print_library_table(b, benches, crowds, library, library_copies)
    print()
    print_goals(b, crowds, library)

    print()
    print("Times are wall-clock medians of alternating runs; each ratio is the median of the ratios of runs made")
    print("side by side. Queries: one per pixel's view ray, shadow ray cast and reflected ray traced, counted")
    print("by raytrace_counting; first hits are the view rays that meet a sphere.")
    print()
    for name in ["example", "sparse20", "dense2000"] + [c[0] for c in crowds]:
        print("counts %-22s %s" % (name, b.counts.get(name, "-")))
    print()
    # The runs each program made, scene by scene.
    scenes = {}
    for (name, program), o in b.outcome.items():
        scenes.setdefault(name, {})[program] = o.runs
    for name in sorted(scenes, key=lambda n: f"{n}/"):
        runs = ", ".join(f"{program} {scenes[name][program]}" for program in sorted(scenes[name]))
        print("runs   %-22s %s" % (name, runs))
    print()
    for line in b.checked:
        print(f"bytes  {line}")
    print("  (the crowded scenes of 12500 spheres and more are compared with the counting program's image")
    print("  only: the literal scan would take hours there)")


def print_library_table(b, benches, crowds, library, library_copies):
    """Our speed over the library's: its whole-process time over ours."""
    if not library:
        print("the kernel library (raytrace_embree) is not built, so its rows are left out:")
        print("  apt-get install libembree-dev, then run the bench again")
        return
    columns = [34, 9, 9, 9, 9, 13]
    print_row(columns, ["against the kernel library", "indexed", "library", "speed", "library", "spheres a"])
    print_row(columns, ["(one thread, same pass loop)", "", "", "", "peak", "query: ours /"])
    print_row(columns, ["", "", "", "", "", "library's"])
    # (label, the scene whose times are shown, the scene counted)
    rows = [(label, library_copies[name], name) for name, label in benches]
    rows += [(f"{size}, {spheres} spheres", name, name) for name, size, spheres in crowds]
    for label, name, counted in rows:
        print_row(
            columns,
            [
                label,
                b.duration(name, "indexed"),
                b.duration(name, "library"),
                b.ratio_of(name, "library", "indexed"),
                megabytes(b.rss(name, "library")),
                b.tests_per_query(counted),
            ],
        )
    print("  speed: the library's time over ours, whole process against whole process; its images may")
    print("  differ from ours in some pixels (ties and grazing rays), so only times are compared")
    print("  spheres a query: spheres decided by the ray-sphere test over queries, ours (the index's,")
    print("  lists and view candidates included, each packet lane counted) and the library's (each")
    print("  sphere its tree hands to a callback), both from their counting builds")


def goal_rows(b, crowds, library):
    """(figure, value shown, goal, verdict) for every goal."""
    rows = []
    crowd = {spheres: name for name, _, spheres in crowds}

    def row(figure, value, shown, sense, limit, goal, absent=None):
        rows.append((figure, shown, goal, absent or verdict(value, sense, limit)))

    def ratio(name, a, b_):
        value = b.ratio.get((name, a, b_))
        return value, "-" if value is None else "%.2fx" % value

    speeds = [(f"speed over the library, {n} spheres", n, limit) for n, limit in SPEED_OVER_LIBRARY.items()]
    speeds.append(("the same, 1920x1080, 50000 spheres", 50000, SPEED_OVER_LIBRARY_1080P))
    for figure, spheres, limit in speeds:
        absent = None if library else "left out: no library"
        absent = absent or (None if spheres in crowd else "not run (--quick)")
        value, shown = ratio(crowd.get(spheres), "library", "indexed")
        row(figure, value, shown, ">=", limit, f">= {limit}x", absent)

    million = crowd.get(1000000)
    absent = None if million else "not run (--quick)"
    setup = b.setup.get(million, {}).get("setup")
    shown = "-" if setup is None else "%.2f s" % setup
    row("build and view setup, 1000000 spheres", setup, shown, "<=", SETUP_SECONDS, f"<= {SETUP_SECONDS} s", absent)
    peak = b.rss(million, "indexed")
    row("peak memory, 1000000 spheres", peak, megabytes(peak), "<=", PEAK_1M_KB, f"<= {megabytes(PEAK_1M_KB)}", absent)

    base = b.ns_per_query("crowded-12500")
    for spheres, limit in QUERY_GROWTH.items():
        shown = growth(base, b.ns_per_query(crowd[spheres])) if spheres in crowd else "-"
        value = None if shown == "-" else float(shown[:-1])
        absent = None if spheres in crowd else "not run (--quick)"
        row(f"time per query, {spheres} over 12500", value, shown, "<=", limit, f"<= {limit}x", absent)

    for name, limit in TO_FLOOR.items():
        label = "examples/first" if name == "example" else name
        value, shown = ratio(name, "indexed", "floor")
        row(f"{label}, to the floor", value, shown, "<=", limit, f"<= {limit}x")

    small, large = b.rss("size-256", "indexed"), b.rss("size-4096", "indexed")
    value = None if small is None or large is None else large - small
    shown = "-" if value is None else f"{small} to {large} KB"
    row("peak memory, 256x256 to 4096x4096", value, shown, "<=", FLAT_KB, f"flat (+{FLAT_KB} KB)")
    return rows


def print_goals(b, crowds, library):
    columns = [38, 18, 16, 0]
    print_row(columns, ["figure", "measured", "goal", ""])
    for figure, shown, goal, verdict in goal_rows(b, crowds, library):
        print_row(columns, [figure, shown, goal, verdict])
    print("  a figure that misses its goal is marked MISSED; it does not fail the run")
    for name, setup in b.setup.items():
        print(
            "  setup at %s: buildIndex %.2f s; alone, the tree %.2f s, the view sweep %.2f s and the list cache"
            " %.2f s (best of 3 each)" % (name, setup["setup"], setup["tree"], setup["sweep"], setup["cache"])
        )


def pin_to_one_cpu():
    """Every program timed runs on one CPU, the same for all: the programs
    use one thread, and a run moved between CPUs, or run on one slower than
    its peer's, varies more. The children inherit this process's affinity.
    BENCH_CPU names the CPU (the last one allowed by default); BENCH_CPU=any
    leaves them where the system puts them."""
    choice = os.environ.get("BENCH_CPU", "")
    if choice == "any" or not hasattr(os, "sched_setaffinity"):
        print("timing on any CPU", file=sys.stderr)
        return
    allowed = sorted(os.sched_getaffinity(0))
    cpu = int(choice) if choice else allowed[-1]
    try:
        os.sched_setaffinity(0, {cpu})
    except (OSError, ValueError) as refused:
        print(f"timing on any CPU: CPU {cpu} refused ({refused})", file=sys.stderr)
        return
    print(f"timing on CPU {cpu} (BENCH_CPU=N or BENCH_CPU=any to change)", file=sys.stderr)


def main():
    parser = argparse.ArgumentParser(description="The benchmark's runs, byte checks and tables.")
    parser.add_argument("--build", required=True)
    parser.add_argument("--unity", required=True)
    parser.add_argument("--library")
    parser.add_argument("--library-counting")
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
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
    if args.library:
        programs["library"] = args.library
    if args.library_counting:
        programs["librarycounting"] = args.library_counting
    for name, path in programs.items():
        if not os.access(path, os.X_OK):
            print(f"bench/run.sh: {path} ({name}) is not built", file=sys.stderr)
            return 2
    pin_to_one_cpu()
    work = tempfile.mkdtemp(prefix="raytrace-bench.", dir=os.environ.get("TMPDIR", "/tmp"))
    if args.keep:
        print(f"scenes and images are kept in {work}")
    b = Bench(programs, work, settings_for(args.quick))
    try:
        run(b, args.quick, bool(args.library))
    except Stop as stop:
        print(f"bench/run.sh: {stop}", file=sys.stderr)
        return 2
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    if b.differ:
        print("FAILED: programs wrote different bytes", file=sys.stderr)
        return 1
    print("All images compared are identical.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
