#pragma once

#include <cstddef>
#include <vector>

#include "accel/tree/sphere_tree.h"
#include "scene/records.h"

// The candidates of each view ray, swept over the image: rows bottom up,
// each row's columns left to right. A sphere's view rays lie within a disk
// around its centre (V1 to V8); each row cuts the disks into spans of
// columns, and a column's candidates are the spans open there, in order of
// the floor under every root their sphere can have (V9), so that a view ray
// can stop at the first that cannot come nearer than its best root.
// Memory grows with the number of spheres, never the image: every vector is
// sized at the start, so that a row allocates nothing.

// The view-ray footprint of one sphere: the pixels whose view ray hitSphere
// can possibly accept lie within the disk around (cx, cy).
struct disk {
    double cx, cy;
    double radiusSquared;
    unsigned sphere;
    float rootFloor;  // no root a view ray can have lies below it
};

// Columns first..last of one row whose view rays may meet the sphere.
struct span {
    int first;
    int last;
    unsigned sphere;
    float rootFloor;  // its disk's
};

struct viewSweep {
    std::vector<disk> disks;          // of the tree's spheres that reach a pixel, by first row
    std::size_t nextDisk = 0;         // the first disk not yet active
    std::vector<unsigned> active;     // disks that may reach the current row
    std::vector<span> spans;          // the current row's spans, by first column (those opened, by root floor)
    std::size_t nextSpan = 0;         // the first span of the row not yet open
    std::vector<span> open;           // the spans that hold the current column, by root floor
    std::vector<span> spare;          // room to order a row's spans by first column
    std::vector<std::size_t> starts;  // where each column's spans go in that order
    int width = 0;
};

// The sweep of an image of s, ready for its first row; throws bad_alloc
// when there is no room for it.
void startSweep(viewSweep& sweep, scene const& s, sphereTree const& tree);

// Starts row y: its spans, none open. Rows must come in increasing order.
void sweepRow(viewSweep& sweep, int y);

// Moves to column x of the row, columns coming in order: opens the spans
// that start by x and closes those that end before it. Gives x when some
// span holds it, else the first column of the next span (width when none).
int sweepTo(viewSweep& sweep, int x);

// The current column's candidates, by root floor.
inline std::vector<span> const& candidates(viewSweep const& sweep) { return sweep.open; }
