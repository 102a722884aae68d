/*
 * Turns the tree's spheres into spans of pixel columns, one image row at a time. startRows must
 * run first: it makes a disk for each sphere and sorts them by starting row. collectRow then
 * advances a cursor through that order, drops finished disks from the active list and cuts the
 * rest against the row. The cursor never moves back, so an earlier row would miss disks already
 * dropped.
 */
#include "accel/view_rows.h"

#include <algorithm>
#include <cmath>

#include "accel/bounds.h"

namespace {

double lowestRow(disk const& d) { return std::floor(d.cy - std::sqrt(d.radiusSquared)); }
double highestRow(disk const& d) { return std::ceil(d.cy + std::sqrt(d.radiusSquared)); }

}  // namespace

void startRows(viewRows& rows, scene const& s, sphereTree const& tree) {
    rows.disks.clear();
    rows.disks.reserve(tree.leafIds.size());
    for (unsigned i : tree.leafIds) {
        sphere const& one = s.spheres[i];
        rows.disks.push_back({static_cast<double>(one.center.x), static_cast<double>(one.center.y),
                              viewDiskRadiusSquared(one), i, viewRootFloor(one)});
    }
    // In the order the rows reach them, so that each row reads the disks it
    // adds one after another.
    std::stable_sort(rows.disks.begin(), rows.disks.end(),
                     [](disk const& a, disk const& b) { return lowestRow(a) < lowestRow(b); });
    rows.next = 0;
    rows.active.clear();
    rows.active.reserve(rows.disks.size());
    rows.spans.clear();
    rows.spans.reserve(rows.disks.size());
}

void collectRow(viewRows& rows, int y, int width) {
    double const row = y;
    while (rows.next < rows.disks.size() && lowestRow(rows.disks[rows.next]) <= row) {
        rows.active.push_back(static_cast<unsigned>(rows.next));
        ++rows.next;
    }
    // Disks wholly below this row are done for good.
    rows.active.erase(std::remove_if(rows.active.begin(), rows.active.end(),
                                     [&](unsigned k) { return highestRow(rows.disks[k]) < row; }),
                      rows.active.end());
    rows.spans.clear();
    double const right = static_cast<double>(width) - 1.0;
    for (unsigned k : rows.active) {
        disk const& d = rows.disks[k];
        double const dy = d.cy - row;
        double const room = d.radiusSquared - dy * dy;
        // Row bounds are rounded outwards, so an active disk can still miss the row: cy 5.5 with
        // radiusSquared 4 is active from row 3, where room is 4 - 6.25.
        if (room < 0.0) {
            continue;
        }
        // Widened to whole columns; the disk already carries the rounding margin.
        double const half = std::sqrt(room);
        double const first = std::max(std::floor(d.cx - half), 0.0);
        double const last = std::min(std::ceil(d.cx + half), right);
        // Clamping crosses the ends of a disk beyond either side: at width 100, cx 120 and half 5
        // give first 115, last 99.
        if (first > last) {
            continue;
        }
        rows.spans.push_back({static_cast<int>(first), static_cast<int>(last), d.sphere, d.rootFloor});
    }
    // Spans sharing a first column come in no particular order.
    std::sort(rows.spans.begin(), rows.spans.end(), [](span const& a, span const& b) { return a.first < b.first; });
}
