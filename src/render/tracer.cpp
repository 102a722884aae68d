/*
 * Tests spheres one after another to answer a ray, and colours a pixel by passing its view ray's
 * first hit and distance to the shared pass loop, which comes back to these scans through
 * scanAnswers.
 */
#include "render/tracer.h"

#include "geometry/intersect.h"
#include "render/camera.h"
#include "render/passes.h"

ray viewRay(int x, int y) { return {{static_cast<float>(x), static_cast<float>(y), cameraZ}, {0.0f, 0.0f, 1.0f}}; }

int scanNearest(scene const& s, ray const& r, float& t) {
    int nearest = -1;
    for (unsigned i = 0; i < s.spheres.size(); ++i) {
        if (hitSphere(r, s.spheres[i], t)) {
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

bool scanShadow(scene const& s, ray const& shadow, float distance) {
    for (unsigned k = 0; k < s.spheres.size(); ++k) {
        // One accepted root is enough, so the scan stops there; distance is this function's own
        // copy.
        if (hitSphere(shadow, s.spheres[k], distance)) {
            return true;
        }
    }
    return false;
}

void tracePixel(scene const& s, int x, int y, float& red, float& green, float& blue) {
    ray const view = viewRay(x, y);
    float t = farLimit;
    int const nearest = scanNearest(s, view, t);
    scanAnswers scans{s};
    tracePasses(s, view, nearest, t, scans, red, green, blue);
}
