"""The byte checks the benchmark fails on: two programs' images of a scene
must hold the same bytes."""

import sys

NOT_COMPARED = "not compared: a run was stopped"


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


def note(record, name, pair, result):
    record.checked.append("%-22s %-20s %s" % (name, pair, result))


def same(bench, name, a, b):
    """Whether programs a and b wrote the same image of the scene; a
    difference marks the run as failed."""
    record = bench.record
    if not (record.finished(name, a) and record.finished(name, b)):
        result = NOT_COMPARED
    else:
        where = first_difference(bench.image(name, a), bench.image(name, b))
        if where is None:
            result = "identical"
        else:
            result = "DIFFERENT"
            record.differ = True
            print(f"bench/run.sh: {name}: {b} wrote other bytes than {a}:", file=sys.stderr)
            print(f"{bench.image(name, a)} {bench.image(name, b)} differ: {where}", file=sys.stderr)
    note(record, name, f"{a}, {b}", result)


def rows_same(bench, cropped, whole, width, rows):
    """The literal image of the bottom rows against the first rows of the
    indexed image of the whole scene (past the 18 bytes of the header)."""
    record = bench.record
    first = f"the first {rows} rows" if rows > 1 else "the first row"
    if not (record.ok(whole, "indexed") and record.ok(cropped, "literal")):
        result = NOT_COMPARED
    elif first_difference(bench.image(cropped, "literal"), bench.image(whole, "indexed"), 18, rows * width * 3):
        result = f"DIFFERENT in {first}"
        record.differ = True
        print(f"bench/run.sh: {whole}: {first} differ from the literal scan", file=sys.stderr)
    else:
        result = f"identical in {first}"
    note(record, whole, "literal, indexed", result)
