#pragma once

#include "scene/records.h"

#include "geometry/ray.h"

// The view ray of pixel (x, y): from (x, y, cameraZ) along +z, one world unit
// a pixel, no half-pixel offset.
ray viewRay(int x, int y);

// The plain scans that define the image: every sphere, in index order.
// The nearest sphere along r, or -1, with t lowered to its distance; on an
// exact tie the lower index wins, since hitSphere needs a strictly smaller t.
int scanNearest(scene const& s, ray const& r, float& t);
// Whether some sphere has a root strictly between selfHitMargin and distance.
bool scanShadow(scene const& s, ray const& r, float distance);

// The pass loop's answers (render/passes.h) by the plain scans, which need
// no sphere to start from.
struct scanAnswers {
    scene const& s;
};

inline unsigned leaving(scanAnswers const& /*scans*/, point const& /*hit*/, unsigned from) { return from; }

inline int nearestOf(scanAnswers const& scans, ray const& r, float& t, unsigned /*from*/) {
    return scanNearest(scans.s, r, t);
}

inline bool blockedOf(scanAnswers const& scans, ray const& shadow, float distance, unsigned /*from*/,
                      unsigned /*lightIndex*/) {
    return scanShadow(scans.s, shadow, distance);
}

// The colour of pixel (x, y): its view ray and the mirror bounces after it,
// maxPasses surface points at most, lit by every unshadowed light. Unscaled and
// unclamped.
void tracePixel(scene const& s, int x, int y, float& red, float& green, float& blue);
