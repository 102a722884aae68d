/*
 * Finds, for each pixel, the spheres whose footprint disk covers it, by a sweep over rows and then
 * columns. startSweep fixes the disk order once; sweepRow then moves disks in and out of the
 * active list and cuts the survivors into spans; sweepTo moves those spans through the open list.
 * Both cursors, nextDisk and nextSpan, only advance between resets, so a row or column visited out
 * of order would miss candidates.
 */
#include "accel/view_sweep.h"

#include <algorithm>
#include <cmath>

#include "accel/bounds.h"

namespace {

// Both the sort key and the activation test, so sweepRow can stop at the first disk that starts
// above its row.
double lowestRow(disk const& d) { return std::floor(d.cy - std::sqrt(d.radiusSquared)); }
double highestRow(disk const& d) { return std::ceil(d.cy + std::sqrt(d.radiusSquared)); }

// The columns of row y that the disk reaches, widened to whole columns (the
// disk already carries the rounding margin); false when it reaches none.
bool spanOf(disk const& d, double row, double right, span& out) {
    double const dy = d.cy - row;
    // With cy 5, radiusSquared 25 and row 8, room is 25 - 9 = 16, so half is 4 and cx 10 gives
    // columns 6 to 14.
    double const room = d.radiusSquared - dy * dy;
    if (room < 0.0) {
        return false;
    }
    double const half = std::sqrt(room);
    // Clamped while still double, so the casts to int below stay in range; a disk wholly beside
    // the image ends with first > last.
    double const first = std::max(std::floor(d.cx - half), 0.0);
    double const last = std::min(std::ceil(d.cx + half), right);
    if (first > last) {
        return false;
    }
    out = {static_cast<int>(first), static_cast<int>(last), d.sphere, d.rootFloor};
    return true;
}

}  // namespace

void startSweep(viewSweep& sweep, scene const& s, sphereTree const& tree) {
    sweep = {};
    sweep.width = s.width;
    sweep.disks.reserve(tree.leafIds.size());
    for (unsigned i : tree.leafIds) {
        sphere const& one = s.spheres[i];
        sweep.disks.push_back({static_cast<double>(one.center.x), static_cast<double>(one.center.y),
                               viewDiskRadiusSquared(one), i, viewRootFloor(one)});
    }
    // In the order the rows reach them, so that each row reads the disks it
    // adds one after another.
    std::stable_sort(sweep.disks.begin(), sweep.disks.end(),
                     [](disk const& a, disk const& b) { return lowestRow(a) < lowestRow(b); });
    // A disk gives at most one active entry and one span a row, so these capacities suffice.
    sweep.active.reserve(sweep.disks.size());
    sweep.spans.reserve(sweep.disks.size());
    sweep.open.reserve(sweep.disks.size());
}

void sweepRow(viewSweep& sweep, int y) {
    double const row = y;
    while (sweep.nextDisk < sweep.disks.size() && lowestRow(sweep.disks[sweep.nextDisk]) <= row) {
        // An index into the sorted disks, not a sphere number.
        sweep.active.push_back(static_cast<unsigned>(sweep.nextDisk));
        ++sweep.nextDisk;
    }
    // Disks wholly below this row are done for good.
    sweep.active.erase(std::remove_if(sweep.active.begin(), sweep.active.end(),
                                      [&](unsigned k) { return highestRow(sweep.disks[k]) < row; }),
                       sweep.active.end());
    sweep.spans.clear();
    double const right = static_cast<double>(sweep.width) - 1.0;
    for (unsigned k : sweep.active) {
        span cut{};
        if (spanOf(sweep.disks[k], row, right, cut)) {
            sweep.spans.push_back(cut);
        }
    }
    std::sort(sweep.spans.begin(), sweep.spans.end(), [](span const& a, span const& b) { return a.first < b.first; });
    sweep.open.clear();
    sweep.nextSpan = 0;
}

int sweepTo(viewSweep& sweep, int x) {
    std::vector<span> const& spans = sweep.spans;
    std::vector<span>& open = sweep.open;
    while (sweep.nextSpan < spans.size() && spans[sweep.nextSpan].first <= x) {
        span const& opening = spans[sweep.nextSpan++];
        // Equal floors go after those already open.
        auto const later = std::upper_bound(open.begin(), open.end(), opening.rootFloor,
                                            [](float floor, span const& c) { return floor < c.rootFloor; });
        open.insert(later, opening);
    }
    // Runs after the opening loop, because a jump from column 2 to 7 opens and must drop a span
    // 3..5 at once. Removal keeps the floor order.
    open.erase(std::remove_if(open.begin(), open.end(), [x](span const& c) { return c.last < x; }), open.end());
    if (!open.empty()) {
        return x;
    }
    return sweep.nextSpan < spans.size() ? spans[sweep.nextSpan].first : sweep.width;
}
