"""Running the programs: the scenes written for them, their timed turns
(alternate.py), their counts, the index's setup timer, and the record of what
was measured, which tables.py and verdicts.py read."""

import dataclasses
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import alternate  # noqa: E402


class Stop(Exception):
    """Something could not be run: the benchmark ends with status 2."""


@dataclasses.dataclass
class Settings:
    """How long each scene is timed: alternate.py's budget, runs and timeout,
    and the rows the literal scan traces of the scenes too large for it."""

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


def counted_fields(line):
    """The key=value fields of a counting program's lines."""
    return dict(field.split("=", 1) for field in line.split() if "=" in field)


@dataclasses.dataclass
class Record:
    """What one run of the benchmark measured, keyed by scene and program."""

    outcome: dict = dataclasses.field(default_factory=dict)  # (scene, program) -> alternate.Outcome
    ratio: dict = dataclasses.field(default_factory=dict)  # (scene, a, b) -> a's time over b's, side by side
    counts: dict = dataclasses.field(default_factory=dict)  # scene -> the counting program's fields
    library_counts: dict = dataclasses.field(default_factory=dict)  # scene -> the library counting build's
    library_times: dict = dataclasses.field(default_factory=dict)  # scene -> the library timing build's seconds
    setup: dict = dataclasses.field(default_factory=dict)  # scene -> index_setup's fields
    checked: list = dataclasses.field(default_factory=list)  # lines of the byte checks
    differ: bool = False

    def ok(self, name, program):
        o = self.outcome.get((name, program))
        return o is not None and o.status == "ok"

    def median(self, name, program):
        """Seconds, or None when the program was not run or was stopped."""
        return self.outcome[(name, program)].median if self.ok(name, program) else None

    def finished(self, name, program):
        return name in self.counts if program == "counting" else self.ok(name, program)

    def rss(self, name, program):
        o = self.outcome.get((name, program))
        return None if o is None else o.peak_kb

    def count(self, name, field, counts=None):
        """A field of the scene's counting line as a number, or None."""
        value = (self.counts if counts is None else counts).get(name, {}).get(field)
        return None if value is None else int(value)


# The programs that render a scene.txt to a test.tga where they run.
RENDERERS = ("literal", "indexed", "floor", "counting", "library", "librarypackets", "librarycounting", "librarytiming")


class Bench:
    """The programs, where the scenes are written and how long they are
    timed; what was measured goes to record."""

    def __init__(self, programs, work, config):
        self.programs = programs  # name -> path
        self.work = work
        self.config = config
        self.record = Record()

    def dir(self, name, program):
        return os.path.join(self.work, name, program)

    def image(self, name, program):
        return os.path.join(self.dir(name, program), "test.tga")

    def scene(self, name):
        return os.path.join(self.work, name, "scene.txt")

    def generate(self, name, *arguments):
        """One scene.txt from scenegen, linked into a directory for each
        program that renders."""
        os.makedirs(os.path.join(self.work, name), exist_ok=True)
        with open(self.scene(name), "wb") as out:
            if subprocess.run([self.programs["scenegen"], *arguments], stdout=out).returncode != 0:
                raise Stop(f"scenegen {' '.join(arguments)} failed")
        self.link(name, self.scene(name), [p for p in RENDERERS if p in self.programs])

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
            self.record.outcome[(name, program)] = o
        for (i, j), (forward, backward, _) in ratios.items():
            self.record.ratio[(name, programs[i], programs[j])] = forward
            self.record.ratio[(name, programs[j], programs[i])] = backward

    def against(self, name, suffix, programs):
        """The programs on the scene in turns of their own, kept as the scene
        name-suffix, so the main table's times stay their own."""
        copy = f"{name}-{suffix}"
        self.link(copy, self.scene(name), programs)
        self.measure(copy, programs)
        return copy

    def counted_line(self, name, program):
        """The lines a counting program prints on the scene, joined; None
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
        """The queries of the scene and the index's work, from one run of the
        counting program, whose image must be the indexed program's."""
        line = self.counted_line(name, "counting")
        if line is not None:
            self.record.counts[name] = counted_fields(line)

    def count_library(self, name):
        """The spheres the library hands to its callbacks on the scene, by
        the kind of query: how many its tree leaves to decide; and the time
        its answers take, by kind, from one run of its timing build."""
        for program, kept in (("librarycounting", self.record.library_counts),
                              ("librarytiming", self.record.library_times)):
            line = self.counted_line(name, program) if program in self.programs else None
            if line is not None:
                kept[name] = {k: int(v) if v.isdigit() else float(v) for k, v in counted_fields(line).items()}

    def time_setup(self, name):
        """buildIndex on the scene, and its tree, view sweep and list cache
        alone, each best of three."""
        print(f"  timing the index's setup on {name}", file=sys.stderr)
        try:
            done = subprocess.run(
                [self.programs["setup"], "3"],
                cwd=self.dir(name, "indexed"),
                stdout=subprocess.PIPE,
                text=True,
                timeout=self.config.timeout,
            )
        except subprocess.TimeoutExpired as stopped:
            raise Stop(f"index_setup on {name} went past {self.config.timeout} s") from stopped
        if done.returncode != 0:
            raise Stop(f"index_setup on {name} exited with status {done.returncode}")
        self.record.setup[name] = {k: float(v) for k, v in counted_fields(done.stdout).items()}


def pin_to_one_cpu():
    """Every program timed runs on one CPU, the same for all: the programs
    use one thread, and a run moved between CPUs, or run on one slower than
    its peer's, varies more. The children inherit this process's affinity.
    BENCH_CPU names the CPU (the last one allowed by default); BENCH_CPU=any
    leaves them where the system puts them. Returns the CPU, or None."""
    choice = os.environ.get("BENCH_CPU", "")
    if choice == "any" or not hasattr(os, "sched_setaffinity"):
        print("timing on any CPU", file=sys.stderr)
        return None
    allowed = sorted(os.sched_getaffinity(0))
    cpu = int(choice) if choice else allowed[-1]
    try:
        os.sched_setaffinity(0, {cpu})
    except (OSError, ValueError) as refused:
        print(f"timing on any CPU: CPU {cpu} refused ({refused})", file=sys.stderr)
        return None
    print(f"timing on CPU {cpu} (BENCH_CPU=N or BENCH_CPU=any to change)", file=sys.stderr)
    return cpu


def machine():
    """The machine's CPUs, their model and the load average: what the
    figures were measured on."""
    cpus = os.cpu_count()
    model = "-"
    try:
        with open("/proc/cpuinfo") as f:
            model = next((line.split(":", 1)[1].strip() for line in f if line.startswith("model name")), "-")
    except OSError:
        pass
    load = "%.2f %.2f %.2f" % os.getloadavg() if hasattr(os, "getloadavg") else "-"
    return f"{cpus} CPUs ({model}), load average {load} (1, 5, 15 minutes)"
