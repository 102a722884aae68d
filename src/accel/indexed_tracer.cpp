#include "accel/indexed_tracer.h"

#include <algorithm>

#include "accel/candidates.h"
#include "render/camera.h"
#include "render/passes.h"
#include "render/tracer.h"

void startTracer(indexedTracer& tracer) {
    tracer.width = tracer.s.width;
    startRows(tracer.rows, tracer.s, tracer.tree);
    tracer.open.clear();
    tracer.open.reserve(tracer.rows.disks.size());
}

void startRow(indexedTracer& tracer, int y) {
    if (!tracer.spans) {
        return;
    }
    collectRow(tracer.rows, y, tracer.width);
    tracer.open.clear();
    tracer.next = 0;
}

int blackUntil(indexedTracer& tracer, int x) {
    if (!tracer.spans) {
        return x;
    }
    std::vector<span> const& spans = tracer.rows.spans;
    while (tracer.next < spans.size() && spans[tracer.next].first <= x) {
        tracer.open.push_back(spans[tracer.next++]);
    }
    std::vector<span>& open = tracer.open;
    open.erase(std::remove_if(open.begin(), open.end(), [x](span const& c) { return c.last < x; }), open.end());
    if (!open.empty() || !tracer.tree.unbounded.empty()) {
        return x;
    }
    // No view disk holds this column: black up to the next span.
    return tracer.next < spans.size() ? spans[tracer.next].first : tracer.width;
}

void trace(indexedTracer& tracer, int x, int y, float& red, float& green, float& blue) {
    scene const& s = tracer.s;
    ray const view = viewRay(x, y);
    float t = farLimit;
    int nearest = -1;
    if (tracer.spans) {
        for (span const& c : tracer.open) {
            consider(s.spheres[c.sphere], c.sphere, view, t, nearest);
        }
        for (unsigned i : tracer.tree.unbounded) {
            consider(s.spheres[i], i, view, t, nearest);
        }
    } else {
        nearest = nearestHit(tracer.tree, s, view, t, nearest);
    }
    tracePasses(
        s, view, nearest, t,
        [&tracer](ray const& r, float& limit, unsigned from) {
            return nearestFrom(tracer.lists, tracer.tree, tracer.s, r, limit, from);
        },
        [&tracer](ray const& shadow, float d, unsigned from, unsigned lit) {
            return shadowed(tracer.lists, tracer.tree, tracer.s, shadow, d, from, lit);
        },
        red, green, blue);
}
