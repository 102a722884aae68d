#pragma once

#include <cstddef>
#include <vector>

#include "accel/sphere_tree.h"
#include "scene/records.h"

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

// Walks the image rows bottom up, keeping only the disks that reach the
// current row: memory grows with the number of spheres, never the image.
// Every vector is sized once, so that a row allocates nothing.
struct viewRows {
    std::vector<disk> disks;       // of every sphere of the tree, by lowest row
    std::size_t next = 0;          // the first disk not yet active
    std::vector<unsigned> active;  // disks that may reach the current row
    std::vector<span> spans;       // the current row's spans, by first column
};

void startRows(viewRows& rows, scene const& s, sphereTree const& tree);

// Fills rows.spans for row y of an image width columns wide. Rows must come
// in increasing order.
void collectRow(viewRows& rows, int y, int width);
