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
        rows.disks.push_back(
            {static_cast<double>(one.center.x), static_cast<double>(one.center.y), viewDiskRadiusSquared(one), i});
    }
    rows.byBottom.resize(rows.disks.size());
    for (unsigned k = 0; k < rows.byBottom.size(); ++k) {
        rows.byBottom[k] = k;
    }
    std::sort(rows.byBottom.begin(), rows.byBottom.end(),
              [&](unsigned a, unsigned b) { return lowestRow(rows.disks[a]) < lowestRow(rows.disks[b]); });
    rows.next = 0;
    rows.active.clear();
    rows.active.reserve(rows.disks.size());
    rows.spans.clear();
    rows.spans.reserve(rows.disks.size());
}

void collectRow(viewRows& rows, int y, int width) {
    double const row = y;
    while (rows.next < rows.byBottom.size() && lowestRow(rows.disks[rows.byBottom[rows.next]]) <= row) {
        rows.active.push_back(rows.byBottom[rows.next]);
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
        if (room < 0.0) {
            continue;
        }
        // Widened to whole columns; the disk already carries the rounding margin.
        double const half = std::sqrt(room);
        double const first = std::max(std::floor(d.cx - half), 0.0);
        double const last = std::min(std::ceil(d.cx + half), right);
        if (first > last) {
            continue;
        }
        rows.spans.push_back({static_cast<int>(first), static_cast<int>(last), d.sphere});
    }
    std::sort(rows.spans.begin(), rows.spans.end(), [](span const& a, span const& b) { return a.first < b.first; });
}
