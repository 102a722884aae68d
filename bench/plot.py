"""The crowd's time per query against its spheres, on log axes, drawn into a
PNG with matplotlib where it is installed (apt-get install
python3-matplotlib); without it the plot is skipped and the run goes on."""

import tables

# How each program is drawn: its colour and marker.
STYLE = {
    "ours": ("tab:blue", "o"),
    "library": ("tab:orange", "s"),
    "library, view packets": ("tab:green", "^"),
    "literal": ("tab:red", "D"),
}
# Each image size its own line: solid for 960x540, dashed for 1920x1080.
LINES = {"960x540": "-", "1920x1080": "--"}


def series(record, crowds):
    """{(program, size): [(spheres, ns a query), ...]} of the figures there
    are, in order of spheres; a program with none at a size is left out."""
    lines = {}
    for crowd in sorted(crowds, key=lambda c: c.spheres):
        for program, ns in tables.query_times(record, crowd).items():
            if ns is not None:
                lines.setdefault((program, crowd.size), []).append((crowd.spheres, ns))
    return lines


def order(line):
    """Programs as STYLE lists them, then each program's sizes as LINES."""
    program, size = line
    return list(STYLE).index(program), list(LINES).index(size) if size in LINES else len(LINES)


def draw(lines, path, caption):
    """Draws the lines into path; returns what was done, for the log."""
    try:
        import matplotlib

        matplotlib.use("Agg")
        import matplotlib.pyplot as pyplot
        import matplotlib.ticker
    except ImportError:
        return "no plot: matplotlib is not installed (apt-get install python3-matplotlib)"
    if not lines:
        return "no plot: no crowd was timed"
    figure, axes = pyplot.subplots(figsize=(8, 7), dpi=100)
    for program, size in sorted(lines, key=order):
        colour, marker = STYLE[program]
        xs, ys = zip(*lines[(program, size)])
        # 1920x1080 dashed, its markers hollow
        face = colour if size == "960x540" else "white"
        axes.plot(xs, ys, LINES.get(size, ":"), color=colour, marker=marker, markerfacecolor=face,
                  label=f"{program}, {size}")
    axes.set_xscale("log")
    axes.set_yscale("log")
    # The crowds' own counts on the axis, written out.
    counts = sorted({n for points in lines.values() for n, _ in points})
    axes.set_xticks(counts, [f"{n:,}".replace(",", " ") for n in counts])
    axes.xaxis.set_minor_formatter(matplotlib.ticker.NullFormatter())
    axes.set_xlabel("spheres in the crowd")
    axes.set_ylabel("time per query (ns), whole process")
    axes.set_title("The crowded scenes: time per view, shadow or reflected ray")
    axes.grid(True, which="both", linewidth=0.3)
    axes.legend(fontsize="small")
    figure.text(0.01, 0.01, caption, fontsize="x-small", color="dimgray")
    figure.tight_layout(rect=(0, 0.03, 1, 1))
    figure.savefig(path)
    pyplot.close(figure)
    return f"plot of the crowd written to {path}"
