"""The goals the figures are printed beside, and the verdict on each: met,
MISSED, or why it was not measured. A missed goal fails nothing."""

import tables

# A goal is (sense, limit): the figure must be at most ("<=") or at least
# (">=") the limit.
# Our speed over the library's: its time over ours, by crowd.
SPEED_OVER_LIBRARY = {
    ("960x540", 12500): 2.0,
    ("960x540", 100000): 1.25,
    ("960x540", 1000000): 1.25,
    ("1920x1080", 50000): 1.5,
    ("1920x1080", 200000): 1.25,
}
SETUP_SECONDS = 0.5
PEAK_1M_KB = 139 * 1000
QUERY_GROWTH = {100000: 2.0, 1000000: 2.0}
TO_FLOOR = {"example": 1.2, "sparse20": 2.0, "dense2000": 12.0}
# Peak memory is flat when a 4096x4096 image takes no more than this over a
# 256x256 one: a few rows' worth, far below the 48 MB of the image.
FLAT_KB = 512
# Goals no program here measures yet, with what each would need.
UNMEASURED = [
    ("reflected rays, ours over the library's, 100000 spheres", "<= 0.8x", "not measured: no time by kind"),
    ("the same, 1920x1080, 200000 spheres", "<= 0.8x", "not measured: no time by kind"),
    ("instructions per node visit", "<= 100", "not measured here: bench/node_cost.py"),
]
QUICK = "not run (--quick)"


def verdict(value, sense, limit):
    """Whether a figure meets its goal; one that misses it is marked, and
    the run goes on."""
    if value is None:
        return "not measured"
    return "met" if ((value <= limit) if sense == "<=" else (value >= limit)) else "MISSED"


def row(figure, value, shown, sense, limit, goal, absent=None):
    """(figure, value shown, goal, verdict); absent says why a figure is
    missing, in place of the verdict."""
    return (figure, shown, goal, absent or verdict(value, sense, limit))


def times_text(value):
    return "-" if value is None else "%.2fx" % value


def speed_rows(record, crowds, library):
    names = {c.name for c in crowds}
    rows = []
    for (size, spheres), limit in SPEED_OVER_LIBRARY.items():
        name = tables.crowd_name(size, spheres)
        absent = None if library else "left out: no library"
        absent = absent or (None if name in names else QUICK)
        value = record.ratio.get((name, "library", "indexed"))
        figure = f"speed over the library, {size}, {spheres} spheres"
        rows.append(row(figure, value, times_text(value), ">=", limit, f">= {limit}x", absent))
    return rows


def million_rows(record, crowds):
    """The index's setup and the peak memory at a million spheres."""
    million = "crowded-1000000"
    absent = None if million in {c.name for c in crowds} else QUICK
    setup = record.setup.get(million, {}).get("setup")
    shown = "-" if setup is None else "%.2f s" % setup
    peak = record.rss(million, "indexed")
    return [
        row("build and view setup, 1000000 spheres", setup, shown, "<=", SETUP_SECONDS, f"<= {SETUP_SECONDS} s",
            absent),
        row("peak memory, 1000000 spheres", peak, tables.megabytes(peak), "<=", PEAK_1M_KB,
            f"<= {tables.megabytes(PEAK_1M_KB)}", absent),
    ]


def growth_rows(record, crowds):
    """The growths of the crowd table, from its figures as it prints them."""
    names = {c.name for c in crowds}
    base = tables.ns_text(tables.per_query(record, "crowded-12500"))
    rows = []
    for spheres, limit in QUERY_GROWTH.items():
        name = f"crowded-{spheres}"
        shown = tables.growth(base, tables.ns_text(tables.per_query(record, name)))
        value = None if shown == "-" else float(shown[:-1])
        absent = None if name in names else QUICK
        rows.append(row(f"time per query, {spheres} over 12500", value, shown, "<=", limit,
                        f"<= {limit}x", absent))
    return rows


def floor_rows(record):
    rows = []
    for name, limit in TO_FLOOR.items():
        figure = "examples/first" if name == "example" else name
        value = record.ratio.get((name, "indexed", "floor"))
        rows.append(row(f"{figure}, to the floor", value, times_text(value), "<=", limit, f"<= {limit}x"))
    return rows


def flat_row(record):
    small, large = record.rss("size-256", "indexed"), record.rss("size-4096", "indexed")
    value = None if small is None or large is None else large - small
    shown = "-" if value is None else f"{small} to {large} KB"
    return row("peak memory, 256x256 to 4096x4096", value, shown, "<=", FLAT_KB, f"flat (+{FLAT_KB} KB)")


def goal_rows(record, crowds, library):
    """(figure, value shown, goal, verdict) for every goal."""
    rows = speed_rows(record, crowds, library) + million_rows(record, crowds) + growth_rows(record, crowds)
    rows += floor_rows(record) + [flat_row(record)]
    return rows + unmeasured_rows(record)


# Spheres our counting program decides a reflected ray at a million, at
# most.
REFLECTED_TESTS = 5


def reflected_tests_row(record):
    """Our spheres decided a reflected ray at a million, the library's
    beside them."""
    ours = tables.tests_per(record.counts.get("crowded-1000000", {}), "bouncetests", "bounces")
    theirs = tables.tests_per(record.library_counts.get("crowded-1000000", {}), "bouncetests", "bounces")
    shown = tables.one_place(ours) + ("" if theirs is None else f" (library {tables.one_place(theirs)})")
    return row("sphere tests per reflected ray, 1000000 spheres", ours, shown, "<=", REFLECTED_TESTS,
               f"<= {REFLECTED_TESTS}")


def unmeasured_rows(record):
    """Our sphere tests a reflected ray, and the goals no program here
    measures."""
    return [reflected_tests_row(record)] + [(figure, "-", goal, why) for figure, goal, why in UNMEASURED]


def print_goals(record, crowds, library):
    columns = [56, 16, 14, 0]
    tables.print_row(columns, ["figure", "measured", "goal", ""])
    for cells in goal_rows(record, crowds, library):
        tables.print_row(columns, cells)
    print("  a figure that misses its goal is marked MISSED; it does not fail the run")
    for name, setup in record.setup.items():
        print(
            "  setup at %s: buildIndex %.2f s; alone, the tree %.2f s, the view sweep %.2f s and the list cache"
            " %.2f s (best of 3 each)" % (name, setup["setup"], setup["tree"], setup["sweep"], setup["cache"])
        )
