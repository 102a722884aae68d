#include "accel/view/sweep.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "accel/bounds.h"
#include "accel/huge_pages.h"

namespace {

double lowestRow(disk const& d) { return std::floor(d.cy - std::sqrt(d.radiusSquared)); }
double highestRow(disk const& d) { return std::ceil(d.cy + std::sqrt(d.radiusSquared)); }

// The columns of row y that the disk reaches, widened to whole columns (the
// disk already carries the rounding margin); false when it reaches none.
bool spanOf(disk const& d, double row, double right, span& out) {
    double const dy = d.cy - row;
    double const room = d.radiusSquared - dy * dy;
    if (room < 0.0) {
        return false;
    }
    double const half = std::sqrt(room);
    double const first = std::max(std::floor(d.cx - half), 0.0);
    double const last = std::min(std::ceil(d.cx + half), right);
    if (first > last) {
        return false;
    }
    out = {static_cast<int>(first), static_cast<int>(last), d.sphere, d.rootFloor};
    return true;
}

// The view disk of sphere i, its root floor not yet set.
disk diskOf(sphere const& one, unsigned i) {
    return {static_cast<double>(one.center.x), static_cast<double>(one.center.y), viewDiskRadiusSquared(one), i, 0.0f};
}

disk withRootFloor(sphere const& one, disk d) {
    d.rootFloor = viewRootFloor(one);
    return d;
}

// Marks a disk no row of the image reaches; rows are below 65535.
constexpr std::uint16_t outside = 0xFFFF;

// The first row of the image that the disk reaches, 0 for one that starts
// below the image; outside when it reaches no pixel: no row cuts it (rows
// 0 to height - 1 come, and one above its last drops it before cutting) or
// every row's span of it is empty (spanOf clamps to columns 0 to width - 1,
// and no row's half width exceeds the radius).
std::uint16_t firstRowOf(disk const& d, int width, int height) {
    // The rows as lowestRow and highestRow give them.
    double const reach = std::sqrt(d.radiusSquared);
    double const low = std::floor(d.cy - reach);
    bool const inRows = std::ceil(d.cy + reach) >= 0.0 && low <= static_cast<double>(height) - 1.0;
    bool const inColumns =
        std::ceil(d.cx + reach) >= 0.0 && std::floor(d.cx - reach) <= static_cast<double>(width) - 1.0;
    if (!(inRows && inColumns)) {
        return outside;
    }
    return low > 0.0 ? static_cast<std::uint16_t>(low) : std::uint16_t{0};
}

// A counting sort of the disks by first row: counts of each row, their sums,
// then every disk put in its row's next place.
void placeByRow(std::vector<disk>& disks, sphereTree const& tree, int height,
                std::vector<std::uint16_t> const& firstRows) {
    std::vector<std::size_t> next(static_cast<std::size_t>(height) + 1, 0);
    for (std::uint16_t row : firstRows) {
        if (row != outside) {
            ++next[row + 1u];
        }
    }
    for (std::size_t row = 1; row < next.size(); ++row) {
        next[row] += next[row - 1];
    }
    for (std::size_t k = 0; k < firstRows.size(); ++k) {
        if (firstRows[k] != outside) {
            sphere const& one = tree.leafSpheres[k];
            disks[next[firstRows[k]]++] = withRootFloor(one, diskOf(one, tree.leafIds[k]));
        }
    }
}

// The same order by sorting, for fewer disks than rows, where a count of
// each row would take more room than the disks themselves.
void placeSorted(std::vector<disk>& disks, sphereTree const& tree, std::vector<std::uint16_t> const& firstRows) {
    std::size_t next = 0;
    for (std::size_t k = 0; k < firstRows.size(); ++k) {
        if (firstRows[k] != outside) {
            sphere const& one = tree.leafSpheres[k];
            disks[next++] = withRootFloor(one, diskOf(one, tree.leafIds[k]));
        }
    }
    std::sort(disks.begin(), disks.end(), [](disk const& a, disk const& b) { return lowestRow(a) < lowestRow(b); });
}

// Adds spans[from, to) to the open set, kept by root floor, each after the
// open spans of the same floor. They are sorted among themselves where they
// lie (the row reads them no more), then merged in from the end of the open
// set: a crowd of spans opening at one column costs a sort, not a move of
// the open set for each. The open set has room for every span of the row.
void openSpans(std::vector<span>& spans, std::size_t from, std::size_t to, std::vector<span>& open) {
    std::sort(spans.begin() + static_cast<std::ptrdiff_t>(from), spans.begin() + static_cast<std::ptrdiff_t>(to),
              [](span const& a, span const& b) { return a.rootFloor < b.rootFloor; });
    std::size_t held = open.size();
    std::size_t adding = to - from;
    open.resize(held + adding);
    std::size_t place = held + adding;
    while (adding > 0) {
        span const& opening = spans[from + adding - 1];
        if (held > 0 && opening.rootFloor < open[held - 1].rootFloor) {
            open[--place] = open[--held];
        } else {
            open[--place] = opening;
            --adding;
        }
    }
}

// Orders the row's spans by first column. A crowd's row has thousands of
// spans over a few hundred columns: a counting sort of them, into the
// spare array and back by a swap. Fewer spans than columns are sorted.
void byFirstColumn(viewSweep& sweep) {
    std::vector<span>& spans = sweep.spans;
    auto const width = static_cast<std::size_t>(sweep.width);
    if (spans.size() < width) {
        std::sort(spans.begin(), spans.end(), [](span const& a, span const& b) { return a.first < b.first; });
        return;
    }
    std::vector<std::size_t>& next = sweep.starts;
    next.assign(width + 1, 0);
    for (span const& c : spans) {
        ++next[static_cast<std::size_t>(c.first) + 1];
    }
    for (std::size_t x = 1; x <= width; ++x) {
        next[x] += next[x - 1];
    }
    std::vector<span>& sorted = sweep.spare;
    sorted.resize(spans.size());
    for (span const& c : spans) {
        sorted[next[static_cast<std::size_t>(c.first)]++] = c;
    }
    spans.swap(sorted);
}

// Whether spans[k] exists and starts by column x.
bool startsBy(std::vector<span> const& spans, std::size_t k, int x) { return k < spans.size() && spans[k].first <= x; }

}  // namespace

void startSweep(viewSweep& sweep, scene const& s, sphereTree const& tree) {
    sweep = {};
    sweep.width = s.width;
    std::vector<std::uint16_t> firstRows(tree.leafIds.size());
    std::size_t reaching = 0;
    for (std::size_t k = 0; k < firstRows.size(); ++k) {
        firstRows[k] = firstRowOf(diskOf(tree.leafSpheres[k], tree.leafIds[k]), s.width, s.height);
        reaching += firstRows[k] != outside ? 1 : 0;
    }
    reserveOnHugePages(sweep.disks, reaching);
    sweep.disks.resize(reaching);
    // In the order the rows reach them, so that each row reads the disks it
    // adds one after another. The order within a row does not matter: the
    // row sorts its spans again and each candidate is decided on its own.
    if (static_cast<std::size_t>(s.height) <= reaching) {
        placeByRow(sweep.disks, tree, s.height, firstRows);
    } else {
        placeSorted(sweep.disks, tree, firstRows);
    }
    reserveOnHugePages(sweep.active, reaching);
    reserveOnHugePages(sweep.spans, reaching);
    reserveOnHugePages(sweep.open, reaching);
    if (static_cast<std::size_t>(s.width) <= reaching) {
        reserveOnHugePages(sweep.spare, reaching);
        sweep.starts.reserve(static_cast<std::size_t>(s.width) + 1);
    }
}

void sweepRow(viewSweep& sweep, int y) {
    double const row = y;
    while (sweep.nextDisk < sweep.disks.size() && lowestRow(sweep.disks[sweep.nextDisk]) <= row) {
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
    byFirstColumn(sweep);
    sweep.open.clear();
    sweep.nextSpan = 0;
}

int sweepTo(viewSweep& sweep, int x) {
    std::vector<span>& spans = sweep.spans;
    std::vector<span>& open = sweep.open;
    if (startsBy(spans, sweep.nextSpan, x)) {
        if (startsBy(spans, sweep.nextSpan + 1, x)) {
            // A crowd of spans opens here: sorted and merged in at once.
            std::size_t const from = sweep.nextSpan;
            while (startsBy(spans, sweep.nextSpan, x)) {
                ++sweep.nextSpan;
            }
            openSpans(spans, from, sweep.nextSpan, open);
        } else {
            // Most columns open one span at most: its place found by halving.
            span const& opening = spans[sweep.nextSpan++];
            auto const later = std::upper_bound(open.begin(), open.end(), opening.rootFloor,
                                                [](float floor, span const& c) { return floor < c.rootFloor; });
            open.insert(later, opening);
        }
    }
    open.erase(std::remove_if(open.begin(), open.end(), [x](span const& c) { return c.last < x; }), open.end());
    if (!open.empty()) {
        return x;
    }
    return sweep.nextSpan < spans.size() ? spans[sweep.nextSpan].first : sweep.width;
}
