#pragma once

#include <vector>

#include "render/scene_index.h"

// Columns first..last of one row whose view rays may meet the sphere.
struct span {
    int first;
    int last;
    unsigned sphere;
};

// Walks the image rows bottom up, keeping only the disks that reach the
// current row: memory grows with the number of spheres, never the image.
struct viewRows {
    std::vector<unsigned> byBottom;  // disks in the order of their lowest row
    std::size_t next = 0;            // first disk of byBottom not yet active
    std::vector<unsigned> active;    // disks that may reach the current row
    std::vector<span> spans;         // the current row's spans, by first column
};

void startRows(viewRows& rows, sceneIndex const& index);

// Fills rows.spans for row y of an image width columns wide. Rows must come
// in increasing order.
void collectRow(viewRows& rows, sceneIndex const& index, int y, int width);
