#!/usr/bin/env python3
"""Instructions per node visit of the tree's walks, from a callgrind profile
of the optimised program built with line tables, and the node visits its
counting build prints for the same scene.

usage: node_cost.py CALLGRIND_OUT NODES

The walks are the functions whose names start with "bool walkNodes" or
"meets" (the walk and its node tests, with what is inlined into them). Their
instructions are split by the source file each comes from: the node's own
work (the walk, its box tests and their intrinsics), the sphere tests of the
leaves (geometry/), and the rest, the leaves' handling. callgrind_annotate
must be installed (apt-get install valgrind). For example, from the clone:

  cmake --preset bench -B build/bench-lines -DCMAKE_CXX_FLAGS=-g
  cmake --build build/bench-lines -j8 --target raytrace raytrace_counting
  cd "$(mktemp -d)" && build/bench/bench/scenegen crowded --spheres 100000 > scene.txt
  valgrind --tool=callgrind --callgrind-out-file=cg.out .../build/bench-lines/raytrace
  .../build/bench-lines/raytrace_counting          # prints nodes=N
  .../bench/node_cost.py cg.out N

Line tables change no instruction: the code is the same as without them.
"""

import collections
import re
import subprocess
import sys

WALKS = ("bool walkNodes", "meets")
# The source files whose instructions are the node's own work.
NODE_FILES = ("tree_walk.h", "node_test.h", "wide_node.h", "intrin.h")
SPHERE_TEST_FILES = ("geometry/intersect.h", "geometry/vector.h")
LINE = re.compile(r"^\s*([\d,]+) \([ \d.]+%\)\s+(\S+?):(.*)$")


def part_of(path):
    if path.endswith(SPHERE_TEST_FILES):
        return "sphere tests"
    if path.endswith(NODE_FILES):
        return "node"
    return "leaves"


def split(annotated):
    """Instructions of the walks by part, and by source file, from
    callgrind_annotate's lines of self cost by file and function."""
    parts, files = collections.Counter(), collections.Counter()
    for line in annotated.splitlines():
        m = LINE.match(line)
        if not m or "PROGRAM TOTALS" in line or not m.group(3).startswith(WALKS):
            continue
        ir, path = int(m.group(1).replace(",", "")), m.group(2)
        parts[part_of(path)] += ir
        files[path.rsplit("/", 1)[-1]] += ir
    return parts, files


def main(argv):
    if len(argv) != 3 or not argv[2].isdigit() or int(argv[2]) == 0:
        sys.exit("usage: node_cost.py CALLGRIND_OUT NODES")
    nodes = int(argv[2])
    done = subprocess.run(["callgrind_annotate", "--inclusive=no", "--threshold=100", argv[1]],
                          capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"node_cost.py: callgrind_annotate failed: {done.stderr.strip()}")
    parts, files = split(done.stdout)
    if not parts:
        sys.exit("node_cost.py: no walk found in the profile (renamed?)")
    if set(files) == {"???"}:
        sys.exit("node_cost.py: the program has no line tables: build it with -g")
    for part in ("node", "leaves", "sphere tests"):
        print("%-14s %8.1f M instructions, %6.1f a node visit" % (part, parts[part] / 1e6, parts[part] / nodes))
    print("%-14s %8.1f M instructions, %6.1f a node visit" % ("in all", sum(parts.values()) / 1e6,
                                                                sum(parts.values()) / nodes))
    print("by file: " + ", ".join(f"{f} {ir / nodes:.1f}" for f, ir in files.most_common()))


if __name__ == "__main__":
    main(sys.argv)
