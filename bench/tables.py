"""The tables the benchmark prints, from its record (timing.Record): each
row is built from the figures alone, so that a row can be checked from given
figures, and printed in fixed-width columns."""

import collections

# A crowded scene: its name in the record, its image size and its spheres.
Crowd = collections.namedtuple("Crowd", "name size spheres")

BENCHES = [
    ("example", "example 320x240, 1 sphere"),
    ("sparse20", "sparse20 1920x1080, 20 spheres"),
    ("dense2000", "dense2000 640x480, 2000 spheres"),
]

# The bench scenes' rows are counted on the scene and timed beside the
# library on its copy (timing.Bench.against).
LIBRARY_COPY = "{}-library"


def crowd_name(size, spheres):
    return f"crowded-{spheres}" if size == "960x540" else f"crowded-{size.split('x')[1]}p-{spheres}"


def label(crowd):
    return f"{crowd.size}, {crowd.spheres} spheres"


def format_row(widths, cells):
    """The first cell left-aligned in its width, the others right-aligned."""
    return " ".join(("%-" if k == 0 else "%") + str(w) + "s" for k, w in enumerate(widths)) % tuple(cells)


def print_row(widths, cells):
    print(format_row(widths, cells))


def seconds_text(seconds):
    return "%.1f ms" % (seconds * 1000) if seconds < 1 else "%.2f s" % seconds


def duration(record, timeout, name, program):
    """The median time, or the limit it went past."""
    o = record.outcome.get((name, program))
    if o is None:
        return "-"
    if o.status != "ok":
        return f">{timeout} s"
    return seconds_text(o.median)


def ratio_text(record, name, a, b):
    """a's time over b's, from the runs made side by side."""
    r = record.ratio.get((name, a, b))
    return "-" if r is None else "%.2fx" % r


def per_query(record, name, program="indexed", counted=None):
    """Nanoseconds a query: the program's time on the scene over the
    queries counted on the scene counted (the same one unless named)."""
    seconds = record.median(name, program)
    queries = record.count(counted or name, "queries")
    return None if seconds is None or not queries else seconds * 1e9 / queries


def ns_text(ns):
    return "-" if ns is None else "%.0f" % ns


def per_pixel(record, name, program, pixels):
    """Microseconds a pixel."""
    seconds = record.median(name, program)
    return "-" if seconds is None else "%.3f" % (seconds * 1e6 / pixels)


def growth(a, b):
    """b over a, each as printed, or - when either is missing or a is 0."""
    return "-" if a == "-" or b == "-" or float(a) == 0 else "%.2fx" % (float(b) / float(a))


def millions(n):
    return "-" if n is None else "%.2f M" % (n / 1e6)


def megabytes(kb):
    return "-" if kb is None else "%.0f MB" % (kb / 1000)


def tests_per(counts, kind="spheretests", queries="queries"):
    """Spheres decided by the ray-sphere test over queries, from a counting
    program's fields, or None."""
    if kind not in counts or int(counts.get(queries, 0)) == 0:
        return None
    return int(counts[kind]) / int(counts[queries])


def one_place(value):
    return "-" if value is None else "%.1f" % value


WIDE = [34, 9, 9, 9, 9, 9, 9, 9]


def bench_row(record, timeout, name, text):
    return [
        text,
        duration(record, timeout, name, "literal"),
        duration(record, timeout, name, "indexed"),
        duration(record, timeout, name, "floor"),
        ratio_text(record, name, "literal", "indexed"),
        ratio_text(record, name, "indexed", "floor"),
        millions(record.count(name, "queries")),
        ns_text(per_query(record, name)),
    ]


def print_bench_table(record, settings, to_floor):
    print_row(WIDE, ["scene", "literal", "indexed", "floor", "literal/", "indexed/", "queries", "ns/"])
    print_row(WIDE, ["", "", "", "", "indexed", "floor", "", "query"])
    for name, text in BENCHES:
        print_row(WIDE, bench_row(record, settings.timeout, name, text))
    goals = ", ".join(f"{name} <= {to_floor[name]:g}x" for name, _ in BENCHES)
    print(f"  (goals, to the floor: {goals})")


def crowd_row(record, timeout, crowd, base):
    """base: the time per query of 12500 spheres, as printed."""
    ns = ns_text(per_query(record, crowd.name))
    return [
        label(crowd),
        duration(record, timeout, crowd.name, "indexed"),
        duration(record, timeout, crowd.name, "floor"),
        ratio_text(record, crowd.name, "indexed", "floor"),
        millions(record.count(crowd.name, "queries")),
        millions(record.count(crowd.name, "firsthits")),
        ns,
        growth(base, ns),
    ]


def print_crowd_table(record, settings, crowds, query_growth):
    print_row(WIDE, ["crowded family", "indexed", "floor", "indexed/", "queries", "first", "ns/", "growth"])
    print_row(WIDE, ["", "", "", "floor", "", "hits", "query", ""])
    base = ns_text(per_query(record, "crowded-12500"))
    for crowd in crowds:
        print_row(WIDE, crowd_row(record, settings.timeout, crowd, base))
    goals = ", ".join(f"<= {limit:g}x at {spheres}" for spheres, limit in query_growth.items())
    print(f"  growth: time per query over that of 12500 spheres (goals: {goals})")


def query_times(record, crowd):
    """Nanoseconds a query on the crowd: ours, the library's with single
    view rays and with view packets (over our count of the crowd's queries:
    the same pass loop makes the same queries), and the literal scan's over
    the queries of the bottom rows it traced."""
    return {
        "ours": per_query(record, crowd.name),
        "library": per_query(record, crowd.name, "library"),
        "library, view packets": per_query(record, crowd.name, "librarypackets"),
        "literal": per_query(record, literal_rows(crowd), "literal"),
    }


def literal_rows(crowd):
    """The scene of the crowd's bottom rows, which the literal scan traces."""
    return f"{crowd.name}-rows"


def print_query_table(record, crowds):
    columns = [34, 9, 9, 9, 9]
    print_row(columns, ["time per query (ns), crowded", "ours", "library", "library", "literal*"])
    print_row(columns, ["", "", "", "packets", ""])
    for crowd in crowds:
        times = query_times(record, crowd)
        print_row(columns, [label(crowd)] + [ns_text(v) for v in times.values()])
    print("  library packets: its view rays asked eight at a time (raytrace_embree_packets)")
    print("  * the literal scan on the bottom rows of the crowd (its time over their queries)")


def print_pixel_table(record, settings):
    small_pixels = 320 * 240
    rows_pixels = settings.crop_rows * 3200
    large_pixels = 3200 * 2400
    pixel = [34, 13, 13, 9]
    print_row(pixel, ["time per pixel (us), 1 sphere", "320x240", "3200x2400", "growth"])
    print_row(pixel, ["per 384 pixels", "200 spheres", "20000", ""])
    for layout in ("density", "crowded"):
        small = per_pixel(record, f"{layout}-small", "literal", small_pixels)
        large = per_pixel(record, f"{layout}-rows", "literal", rows_pixels)
        print_row(pixel, [f"{layout}, literal*", small, large, growth(small, large)])
        small = per_pixel(record, f"{layout}-small", "indexed", small_pixels)
        large = per_pixel(record, f"{layout}-large", "indexed", large_pixels)
        print_row(pixel, [f"{layout}, indexed", small, large, growth(small, large)])
    rows = settings.crop_rows
    print(f"  * the literal scan is timed on the bottom {rows} rows of the 3200x2400 scenes; its growth is")
    print("    expected near 100x, a hundred times the spheres at the same density (goal: indexed <= 1.5x)")


def memory_row(record, program):
    small, large = record.rss("size-256", program), record.rss("size-4096", program)
    shown = "-" if small is None or large is None else f"{large - small} KB"
    return [program, "-" if small is None else small, "-" if large is None else large, shown]


def print_memory_table(record):
    memory = [34, 9, 9, 9]
    print_row(memory, ["peak memory (KB)", "256x256", "4096x4096", "growth"])
    for program in ("literal", "indexed"):
        print_row(memory, memory_row(record, program))


def print_unity_lines(record, settings):
    for name in ("sparse20", "dense2000"):
        copy = f"{name}-unity"
        print(
            f"literal build against its one-file build, {name}: {duration(record, settings.timeout, copy, 'literal')}"
            f" against {duration(record, settings.timeout, copy, 'unity')},"
            f" speed {ratio_text(record, copy, 'unity', 'literal')} (one-file time / literal time)"
        )


def library_row(record, timeout, text, timed, counted):
    """A scene timed against the library (on the scene timed) and the
    spheres each side decides a query (on the scene counted)."""
    ours = tests_per(record.counts.get(counted, {}))
    theirs = tests_per(record.library_counts.get(counted, {}))
    return [
        text,
        duration(record, timeout, timed, "indexed"),
        duration(record, timeout, timed, "library"),
        ratio_text(record, timed, "library", "indexed"),
        duration(record, timeout, timed, "librarypackets"),
        ratio_text(record, timed, "librarypackets", "indexed"),
        megabytes(record.rss(timed, "library")),
        f"{one_place(ours)} / {one_place(theirs)}",
    ]


def library_rows(crowds):
    """(label, the scene whose times are shown, the scene counted)."""
    rows = [(text, LIBRARY_COPY.format(name), name) for name, text in BENCHES]
    return rows + [(label(crowd), crowd.name, crowd.name) for crowd in crowds]


def print_library_table(record, settings, crowds, library):
    """Our speed over the library's: its whole-process time over ours."""
    if not library:
        print("the kernel library (raytrace_embree) is not built, so its rows are left out:")
        print("  apt-get install libembree-dev, then run the bench again")
        return
    columns = [34, 9, 9, 9, 9, 9, 9, 13]
    heads = ["against the kernel library", "indexed", "library", "speed", "library", "speed", "library", "spheres a"]
    print_row(columns, heads)
    print_row(columns, ["(one thread, same pass loop)", "", "", "", "packets", "", "peak", "query: ours /"])
    print_row(columns, ["", "", "", "", "", "", "", "library's"])
    for text, timed, counted in library_rows(crowds):
        print_row(columns, library_row(record, settings.timeout, text, timed, counted))
    print("  speed: the library's time over ours, whole process against whole process; its images may")
    print("  differ from ours in some pixels (ties and grazing rays), so only times are compared")
    print("  library packets: the same with its view rays asked eight at a time as one coherent packet")
    print("  spheres a query: spheres decided by the ray-sphere test over queries, ours (the index's,")
    print("  lists and view candidates included, each packet lane counted) and the library's (each")
    print("  sphere its tree hands to a callback), both from their counting builds")


# A kind of query: its name, the library's count of its sphere tests and
# the pass loop's count of its queries.
KINDS = [("view", "viewtests", "views"), ("shadow", "shadowtests", "shadows"), ("reflected", "bouncetests", "bounces")]


def kind_row(ours, theirs, text):
    return [text] + [f"{one_place(tests_per(ours, tests, queries))} / {one_place(tests_per(theirs, tests, queries))}"
                     for _, tests, queries in KINDS]


def print_kind_table(record, crowds):
    if not record.library_counts:
        return
    columns = [40, 11, 11, 11]
    print_row(columns, ["spheres a query by kind: ours / library's"] + [k for k, _, _ in KINDS])
    scenes = [(name, text) for name, text in BENCHES] + [(c.name, label(c)) for c in crowds]
    for name, text in scenes:
        if name in record.library_counts:
            print_row(columns, kind_row(record.counts.get(name, {}), record.library_counts[name], text))
    print("  from the counting builds; ours count each packet lane of a view ray")


# A kind of query's seconds in the library's timing line.
SECONDS = {"view": "viewseconds", "shadow": "shadowseconds", "reflected": "bounceseconds"}


def kind_times(times, counts):
    """Nanoseconds a query of each kind in the library's answers, over its
    own counts of the queries, and the share of the render they take."""
    cells = []
    for kind, _, queries in KINDS:
        n = int(counts.get(queries, 0))
        cells.append(None if n == 0 or SECONDS[kind] not in times else times[SECONDS[kind]] * 1e9 / n)
    render = times.get("renderseconds", 0)
    answers = sum(times.get(k, 0) for k in SECONDS.values())
    return cells, (None if render == 0 else answers / render)


def kind_time_row(times, counts, text):
    cells, share = kind_times(times, counts)
    return [text] + [ns_text(v) for v in cells] + ["-" if share is None else "%.0f%%" % (share * 100)]


def print_kind_times(record, crowds):
    if not record.library_times:
        return
    columns = [40, 9, 9, 9, 9]
    print_row(columns, ["the library's time a query (ns), by kind"] + [k for k, _, _ in KINDS] + ["of run"])
    scenes = [(name, text) for name, text in BENCHES] + [(c.name, label(c)) for c in crowds]
    for name, text in scenes:
        if name in record.library_times:
            counts = record.library_counts.get(name) or record.counts.get(name, {})
            print_row(columns, kind_time_row(record.library_times[name], counts, text))
    print("  from raytrace_embree_timing, one run: the time stamp counter read around each of its queries;")
    print("  of run: the queries' share of the render (the rest: shading, the library's build, the image)")
    print("  ours are not timed by kind: the pass loop has no timer of its answers")


def fields_text(fields):
    return " ".join(f"{k}={v}" for k, v in fields.items()) if fields else "-"


def print_details(record, crowds):
    """The counts, the runs each program made and the byte checks."""
    print("Times are wall-clock medians of alternating runs; each ratio is the median of the ratios of runs made")
    print("side by side. Queries: one per pixel's view ray, shadow ray cast and reflected ray traced, counted")
    print("by raytrace_counting; first hits are the view rays that meet a sphere.")
    print()
    for name in [name for name, _ in BENCHES] + [c.name for c in crowds]:
        print("counts %-22s %s" % (name, fields_text(record.counts.get(name))))
    for name, fields in record.library_counts.items():
        print("library %-21s %s" % (name, fields_text(fields)))
    for name, fields in record.library_times.items():
        print("library %-21s %s" % (name, fields_text(fields)))
    print()
    scenes = {}
    for (name, program), o in record.outcome.items():
        scenes.setdefault(name, {})[program] = o.runs
    for name in sorted(scenes, key=lambda n: f"{n}/"):
        runs = ", ".join(f"{program} {scenes[name][program]}" for program in sorted(scenes[name]))
        print("runs   %-26s %s" % (name, runs))
    print()
    for line in record.checked:
        print(f"bytes  {line}")
    print("  (the crowded scenes of 12500 spheres and more are compared whole with the counting program's")
    print("  image, and in their bottom rows with the literal scan's: the whole literal scan would take hours)")
