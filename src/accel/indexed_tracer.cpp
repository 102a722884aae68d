#include "accel/indexed_tracer.h"

#include <algorithm>

#include "accel/candidates.h"
#include "render/camera.h"
#include "render/passes.h"
#include "render/tracer.h"

void startTracer(indexedTracer& tracer) {
    tracer.width = tracer.index.world.width;
    startRows(tracer.rows, tracer.index.world, tracer.index.tree);
    tracer.open.clear();
    tracer.open.reserve(tracer.rows.disks.size());
}

void startWithoutSpans(indexedTracer& tracer) {
    tracer.width = tracer.index.world.width;
    tracer.rows = {};
    tracer.open = {};
    tracer.viewSpans = false;
}

void startRow(indexedTracer& tracer, int y) {
    if (!tracer.viewSpans) {
        return;
    }
    collectRow(tracer.rows, y, tracer.width);
    tracer.open.clear();
    tracer.next = 0;
}

int blackUntil(indexedTracer& tracer, int x) {
    if (!tracer.viewSpans) {
        return x;
    }
    std::vector<span> const& spans = tracer.rows.spans;
    std::vector<span>& open = tracer.open;
    // Open spans stay in the order of their root floors, so that a view ray
    // can stop at the first that cannot come nearer than its best root (V9).
    while (tracer.next < spans.size() && spans[tracer.next].first <= x) {
        span const& opening = spans[tracer.next++];
        auto const later = std::upper_bound(open.begin(), open.end(), opening.rootFloor,
                                            [](float floor, span const& c) { return floor < c.rootFloor; });
        open.insert(later, opening);
    }
    open.erase(std::remove_if(open.begin(), open.end(), [x](span const& c) { return c.last < x; }), open.end());
    if (!open.empty() || !tracer.index.tree.unbounded.empty()) {
        return x;
    }
    // No view disk holds this column: black up to the next span.
    return tracer.next < spans.size() ? spans[tracer.next].first : tracer.width;
}

void trace(indexedTracer& tracer, int x, int y, float& red, float& green, float& blue) {
    sphereIndex& index = tracer.index;
    scene const& world = index.world;
    ray const view = viewRay(x, y);
    float t = farLimit;
    int nearest = -1;
    if (tracer.viewSpans) {
        for (span const& c : tracer.open) {
            if (c.rootFloor > t) {
                break;
            }
            consider(world.spheres[c.sphere], c.sphere, view, t, nearest);
        }
        for (unsigned i : index.tree.unbounded) {
            consider(world.spheres[i], i, view, t, nearest);
        }
    } else {
        nearest = nearestHit(index.tree, world, view, t, nearest);
    }
    tracePasses(
        world, view, nearest, t,
        [&index](ray const& r, float& limit, unsigned from) { return nearestFrom(index, r, limit, from); },
        [&index](ray const& shadow, float d, unsigned from, unsigned lightIndex) {
            return shadowed(index, shadow, d, from, lightIndex);
        },
        red, green, blue);
}
