#!/usr/bin/env python3
"""The benchmark's own checks: the byte comparison it fails on, the rows of
its tables and the verdicts on its goals from given figures, and its plot."""

import importlib.util
import os
import sys
import tempfile
import time
import types
import unittest
from unittest import mock

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import alternate  # noqa: E402
import checks  # noqa: E402
import node_cost  # noqa: E402
import plot  # noqa: E402
import suite  # noqa: E402
import tables  # noqa: E402
import timing  # noqa: E402
import verdicts  # noqa: E402


def record_of(times=None, ratios=None, counts=None, library_counts=None, peaks=None):
    """A record as a run would leave it: times[(scene, program)] in seconds,
    or "timeout"; peaks[(scene, program)] in KB."""
    record = timing.Record()
    for key, seconds in (times or {}).items():
        peak = (peaks or {}).get(key, 0)
        if seconds == "timeout":
            record.outcome[key] = alternate.Outcome("timeout", 120, peak, 0)
        else:
            record.outcome[key] = alternate.Outcome("ok", seconds, peak, 3)
    for key, peak in (peaks or {}).items():
        record.outcome.setdefault(key, alternate.Outcome("ok", 1.0, peak, 3))
    record.ratio.update(ratios or {})
    record.counts.update({k: {f: str(v) for f, v in c.items()} for k, c in (counts or {}).items()})
    record.library_counts.update({k: {f: str(v) for f, v in c.items()} for k, c in (library_counts or {}).items()})
    return record


class FirstDifference(unittest.TestCase):
    def compare(self, a, b, skip=0, length=None):
        with tempfile.TemporaryDirectory() as work:
            paths = [os.path.join(work, "a"), os.path.join(work, "b")]
            for path, data in zip(paths, (a, b)):
                with open(path, "wb") as f:
                    f.write(data)
            return checks.first_difference(*paths, skip, length)

    def test_cases(self):
        header = bytes(18)
        pixels = bytes(range(30))
        changed = bytearray(pixels)
        changed[4] ^= 1
        cases = [
            # (a, b, skip, length, expected), bytes numbered from 1 as cmp does
            (header + pixels, header + pixels, 0, None, None),
            (header + pixels, header + bytes(changed), 0, None, "byte 23"),
            (header + pixels, header + bytes(changed), 18, None, "byte 23"),
            # the header is not compared past skip, nor the rows past length
            (b"\x01" + header[1:] + pixels, header + pixels, 18, None, None),
            (header + pixels, header + bytes(changed), 18, 4, None),
            (header + pixels, header + bytes(changed), 18, 5, "byte 23"),
            (header + pixels, header + pixels[:-1], 0, None, "EOF after byte 47"),
        ]
        for a, b, skip, length, expected in cases:
            with self.subTest(skip=skip, length=length, expected=expected):
                self.assertEqual(self.compare(a, b, skip, length), expected)


class ByteChecks(unittest.TestCase):
    """What the exit status rests on: a difference marks the run failed, a
    stopped run is not compared and fails nothing."""

    def bench(self, work, images):
        b = types.SimpleNamespace(record=timing.Record(), image=lambda n, p: os.path.join(work, f"{n}.{p}.tga"))
        for (name, program), data in images.items():
            with open(b.image(name, program), "wb") as f:
                f.write(data)
            b.record.outcome[(name, program)] = alternate.Outcome("ok", 1.0, 0, 1)
        return b

    def test_same(self):
        cases = [
            # (the second image, whether the second run finished, result, differ)
            (b"abc", True, "identical", False),
            (b"abd", True, "DIFFERENT", True),
            (b"abd", False, checks.NOT_COMPARED, False),
        ]
        for second, finished, result, differ in cases:
            with self.subTest(result=result), tempfile.TemporaryDirectory() as work:
                b = self.bench(work, {("s", "literal"): b"abc", ("s", "indexed"): second})
                if not finished:
                    b.record.outcome[("s", "indexed")] = alternate.Outcome("timeout", 120, 0, 0)
                with mock.patch("sys.stderr"):
                    checks.same(b, "s", "literal", "indexed")
                self.assertTrue(b.record.checked[-1].endswith(result), b.record.checked)
                self.assertEqual(b.record.differ, differ)

    def test_the_counting_program_is_finished_once_counted(self):
        with tempfile.TemporaryDirectory() as work:
            b = self.bench(work, {("s", "indexed"): b"abc"})
            with open(b.image("s", "counting"), "wb") as f:
                f.write(b"abc")
            checks.same(b, "s", "counting", "indexed")
            self.assertTrue(b.record.checked[-1].endswith(checks.NOT_COMPARED))
            b.record.counts["s"] = {"queries": "1"}
            checks.same(b, "s", "counting", "indexed")
            self.assertTrue(b.record.checked[-1].endswith("identical"))

    def test_rows_same_compares_only_the_rows_past_the_header(self):
        header, width, rows = bytes(18), 2, 2
        whole = header + bytes(range(3 * width * 3))  # three rows of two pixels
        cases = [
            (b"\x07" + whole[1:18 + rows * width * 3], "identical in the first 2 rows", False),
            (whole[:20] + b"\xff" + whole[21:18 + rows * width * 3], "DIFFERENT in the first 2 rows", True),
        ]
        for cropped, result, differ in cases:
            with self.subTest(result=result), tempfile.TemporaryDirectory() as work:
                b = self.bench(work, {("rows", "literal"): cropped, ("large", "indexed"): whole})
                with mock.patch("sys.stderr"):
                    checks.rows_same(b, "rows", "large", width, rows)
                self.assertTrue(b.record.checked[-1].endswith(result), b.record.checked)
                self.assertEqual(b.record.differ, differ)


class TableRows(unittest.TestCase):
    def test_bench_row(self):
        record = record_of(
            times={("dense2000", "literal"): 4.16, ("dense2000", "indexed"): 0.0625, ("dense2000", "floor"): "timeout"},
            ratios={("dense2000", "literal", "indexed"): 63.3, ("dense2000", "indexed", "floor"): 27.94},
            counts={"dense2000": {"queries": 1250000}},
        )
        # 62.5 ms over 1.25 M queries is 50 ns a query
        self.assertEqual(
            tables.bench_row(record, 120, "dense2000", "dense2000"),
            ["dense2000", "4.16 s", "62.5 ms", ">120 s", "63.30x", "27.94x", "1.25 M", "50"],
        )
        # a scene not run at all
        self.assertEqual(tables.bench_row(timing.Record(), 120, "example", "e"), ["e"] + ["-"] * 7)

    def test_crowd_row_grows_from_the_printed_base(self):
        crowd = tables.Crowd("crowded-100000", "960x540", 100000)
        record = record_of(
            times={("crowded-100000", "indexed"): 3.0, ("crowded-100000", "floor"): 0.003},
            ratios={("crowded-100000", "indexed", "floor"): 1000.0},
            counts={"crowded-100000": {"queries": 10000000, "firsthits": 500000}},
        )
        row = tables.crowd_row(record, 120, crowd, "100")
        # 3 s over 10 M queries: 300 ns, three times the base
        expected = ["960x540, 100000 spheres", "3.00 s", "3.0 ms", "1000.00x", "10.00 M", "0.50 M", "300", "3.00x"]
        self.assertEqual(row, expected)
        self.assertEqual(tables.crowd_row(record, 120, crowd, "-")[-1], "-")

    def test_library_row_takes_times_and_counts_from_their_own_scenes(self):
        record = record_of(
            times={("example-library", "indexed"): 0.002, ("example-library", "library"): 0.01},
            ratios={("example-library", "library", "indexed"): 5.0},
            counts={"example": {"queries": 1000, "spheretests": 100}},
            library_counts={"example": {"queries": 1000, "spheretests": 1000}},
            peaks={("example-library", "library"): 8200},
        )
        row = tables.library_row(record, 120, "example", "example-library", "example")
        self.assertEqual(row, ["example", "2.0 ms", "10.0 ms", "5.00x", "-", "-", "8 MB", "0.1 / 1.0"])

    def test_kind_row(self):
        counts = {"views": 100, "viewtests": 150, "shadows": 400, "shadowtests": 200, "bounces": 0, "bouncetests": 0}
        # no reflected rays: no figure, not a division by zero
        ours = {"views": 100, "viewtests": 300, "shadows": 400, "shadowtests": 800}
        self.assertEqual(tables.kind_row(ours, counts, "s"), ["s", "3.0 / 1.5", "2.0 / 0.5", "- / -"])

    def test_kind_time_row(self):
        times = {"viewseconds": 0.1, "shadowseconds": 0.3, "bounceseconds": 0.0, "renderseconds": 0.8}
        counts = {"views": 1000000, "shadows": 2000000, "bounces": 0}
        # 100 ns a view ray, 150 a shadow ray, none reflected; 0.4 s of 0.8
        self.assertEqual(tables.kind_time_row(times, counts, "s"), ["s", "100", "150", "-", "50%"])
        self.assertEqual(tables.kind_time_row({}, {}, "s"), ["s", "-", "-", "-", "-"])

    def test_memory_row(self):
        record = record_of(peaks={("size-256", "indexed"): 1840, ("size-4096", "indexed"): 1844})
        self.assertEqual(tables.memory_row(record, "indexed"), ["indexed", 1840, 1844, "4 KB"])
        self.assertEqual(tables.memory_row(record, "literal"), ["literal", "-", "-", "-"])

    def test_query_times_use_each_scenes_own_queries(self):
        crowd = tables.Crowd("crowded-12500", "960x540", 12500)
        record = record_of(
            times={("crowded-12500", "indexed"): 0.4, ("crowded-12500", "library"): 1.0,
                   ("crowded-12500-rows", "literal"): 2.0},
            counts={"crowded-12500": {"queries": 4000000}, "crowded-12500-rows": {"queries": 100000}},
        )
        self.assertEqual(
            tables.query_times(record, crowd),
            {"ours": 100.0, "library": 250.0, "library, view packets": None, "literal": 20000.0},
        )


class Verdicts(unittest.TestCase):
    def test_verdict(self):
        cases = [
            (1.2, "<=", 1.2, "met"),
            (1.21, "<=", 1.2, "MISSED"),
            (1.25, ">=", 1.25, "met"),
            (0.8, ">=", 1.25, "MISSED"),
            (None, "<=", 1.2, "not measured"),
        ]
        for value, sense, limit, expected in cases:
            with self.subTest(value=value, sense=sense, limit=limit):
                self.assertEqual(verdicts.verdict(value, sense, limit), expected)

    def goals(self, record, quick, library=True):
        return {figure: (shown, verdict) for figure, shown, _, verdict in
                verdicts.goal_rows(record, suite.crowds_for(quick), library)}

    def test_speed_over_the_library(self):
        record = record_of(ratios={("crowded-12500", "library", "indexed"): 1.9,
                                   ("crowded-1080p-200000", "library", "indexed"): 1.3})
        goals = self.goals(record, quick=False)
        # 12500 spheres asks twice the library's speed
        self.assertEqual(goals["speed over the library, 960x540, 12500 spheres"], ("1.90x", "MISSED"))
        self.assertEqual(goals["speed over the library, 1920x1080, 200000 spheres"], ("1.30x", "met"))
        self.assertEqual(goals["speed over the library, 960x540, 100000 spheres"], ("-", "not measured"))
        quick = self.goals(record, quick=True)
        self.assertEqual(quick["speed over the library, 1920x1080, 200000 spheres"][1], "not run (--quick)")
        alone = self.goals(record, quick=False, library=False)
        self.assertEqual(alone["speed over the library, 960x540, 12500 spheres"][1], "left out: no library")

    def test_a_million_spheres(self):
        record = record_of(peaks={("crowded-1000000", "indexed"): 140000})
        record.setup["crowded-1000000"] = {"setup": 0.34}
        goals = self.goals(record, quick=False)
        self.assertEqual(goals["build and view setup, 1000000 spheres"], ("0.34 s", "met"))
        self.assertEqual(goals["peak memory, 1000000 spheres"], ("140 MB", "MISSED"))
        self.assertEqual(self.goals(record, quick=True)["peak memory, 1000000 spheres"][1], "not run (--quick)")

    def test_growth_is_time_per_query_over_that_of_12500(self):
        record = record_of(
            times={("crowded-12500", "indexed"): 0.5, ("crowded-100000", "indexed"): 2.1},
            counts={"crowded-12500": {"queries": 5000000}, "crowded-100000": {"queries": 10000000}},
        )
        # 100 ns a query, then 210: 2.1 times, over the goal of 2
        self.assertEqual(self.goals(record, quick=True)["time per query, 100000 over 12500"], ("2.10x", "MISSED"))

    def test_reflected_sphere_tests_ours_against_the_goal_the_library_beside(self):
        record = record_of(
            counts={"crowded-1000000": {"bounces": 4, "bouncetests": 30}},
            library_counts={"crowded-1000000": {"bounces": 4, "bouncetests": 10}},
        )
        goal = self.goals(record, quick=False)["sphere tests per reflected ray, 1000000 spheres"]
        # 7.5 a ray, over the goal of 5
        self.assertEqual(goal, ("7.5 (library 2.5)", "MISSED"))
        record = record_of(counts={"crowded-1000000": {"bounces": 4, "bouncetests": 20}})
        self.assertEqual(self.goals(record, quick=False)["sphere tests per reflected ray, 1000000 spheres"],
                         ("5.0", "met"))
        unmeasured = self.goals(timing.Record(), quick=False)
        self.assertEqual(unmeasured["sphere tests per reflected ray, 1000000 spheres"], ("-", "not measured"))

    def test_memory_is_flat_within_half_a_megabyte(self):
        for large, expected in ((1840 + 512, "met"), (1840 + 513, "MISSED")):
            record = record_of(peaks={("size-256", "indexed"): 1840, ("size-4096", "indexed"): large})
            goal = self.goals(record, quick=True)["peak memory, 256x256 to 4096x4096"]
            self.assertEqual(goal, (f"1840 to {large} KB", expected))


class Crowds(unittest.TestCase):
    def test_names_and_the_literal_rows(self):
        crowds = suite.crowds_for(False)
        self.assertEqual(
            [c.name for c in crowds],
            ["crowded-12500", "crowded-100000", "crowded-1000000", "crowded-1080p-50000", "crowded-1080p-200000"],
        )
        self.assertEqual([c.name for c in suite.crowds_for(True)], ["crowded-12500", "crowded-100000"])
        full, quick = timing.settings_for(False), timing.settings_for(True)
        self.assertEqual([suite.literal_rows_of(c, full) for c in crowds], [6, 1, 1, 1, 1])
        self.assertEqual(suite.literal_rows_of(crowds[0], quick), 3)


class Plot(unittest.TestCase):
    def record(self):
        return record_of(
            times={("crowded-100000", "indexed"): 2.0, ("crowded-12500", "indexed"): 0.5,
                   ("crowded-12500", "library"): 1.0},
            counts={"crowded-12500": {"queries": 5000000}, "crowded-100000": {"queries": 10000000}},
        )

    def test_series_in_order_of_spheres_and_only_of_figures_there_are(self):
        lines = plot.series(self.record(), reversed(suite.crowds_for(True)))
        self.assertEqual(lines, {("ours", "960x540"): [(12500, 100.0), (100000, 200.0)],
                                 ("library", "960x540"): [(12500, 200.0)]})

    def test_without_matplotlib_the_plot_is_skipped(self):
        with tempfile.TemporaryDirectory() as work, mock.patch.dict(sys.modules, {"matplotlib": None}):
            path = os.path.join(work, "crowd.png")
            said = plot.draw(plot.series(self.record(), suite.crowds_for(True)), path, "caption")
            self.assertIn("matplotlib is not installed", said)
            self.assertFalse(os.path.exists(path))

    @unittest.skipUnless(importlib.util.find_spec("matplotlib"), "matplotlib is not installed")
    def test_draws_a_png(self):
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "crowd.png")
            plot.draw(plot.series(self.record(), suite.crowds_for(True)), path, "caption")
            with open(path, "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")


class Turns(unittest.TestCase):
    """alternate.py: a run past the timeout is stopped and kept as a timeout,
    a failing program stops the benchmark."""

    def script(self, work, name, body):
        path = os.path.join(work, name)
        with open(path, "w") as f:
            f.write(f"#!/bin/sh\n{body}\n")
        os.chmod(path, 0o755)
        return path

    def test_timeout_and_failure(self):
        with tempfile.TemporaryDirectory() as work:
            fast = self.script(work, "fast", "exit 0")
            slow = self.script(work, "slow", "sleep 1; touch late")
            outcomes, pairs = alternate.time_in_turns([(work, fast), (work, slow)], min_runs=2, max_runs=2, timeout=0.3)
            self.assertEqual([(o.status, o.runs) for o in outcomes], [("ok", 2), ("timeout", 0)])
            self.assertEqual(pairs, {})
            # the program stopped is not left running beside the next ones
            time.sleep(1.2)
            self.assertFalse(os.path.exists(os.path.join(work, "late")))
            failing = self.script(work, "failing", "exit 3")
            with self.assertRaises(alternate.ProgramFailed):
                alternate.time_in_turns([(work, fast), (work, failing)], timeout=5)


class NodeCost(unittest.TestCase):
    def test_the_walks_instructions_by_part(self):
        annotated = "\n".join([
            "1,000 (100.0%)  PROGRAM TOTALS",
            "  400 (40.00%)  /src/accel/tree_walk.h:bool walkNodes<lanesAvx2, true, nearestIn>(sphereTree const&)",
            "  100 (10.00%)  /usr/include/avxintrin.h:meetsAvx2(wideNode<8u> const&) [/b/raytrace]",
            "   60 ( 6.00%)  /src/geometry/intersect.h:bool walkNodes<lanesAvx2, false, blockerIn>(sphereTree const&)",
            "   30 ( 3.00%)  /src/accel/sphere_lists.cpp:bool walkNodes<avx2Calls, false, collect>(sphereTree const&)",
            # not a walk, though it calls one and tests spheres
            "  300 (30.00%)  /src/geometry/vector.h:void tracePasses<sphereIndex>(scene const&)",
        ])
        parts, files = node_cost.split(annotated)
        self.assertEqual(parts, {"node": 500, "sphere tests": 60, "leaves": 30})
        self.assertEqual(files["avxintrin.h"], 100)


class Main(unittest.TestCase):
    def test_a_program_not_built_stops_with_status_2(self):
        with tempfile.TemporaryDirectory() as work, mock.patch("sys.stderr"):
            self.assertEqual(suite.main(["--build", work, "--unity", work]), 2)


if __name__ == "__main__":
    unittest.main()
