#include "render/tracer.h"

#include "geometry/intersect.h"
#include "render/passes.h"

namespace {

// Index of the nearest sphere along r, or -1; t becomes its distance. On an
// exact tie the lower index wins because hitSphere needs a strictly smaller t.
int nearestSphere(scene const& s, ray const& r, float& t) {
    int nearest = -1;
    for (unsigned i = 0; i < s.spheres.size(); ++i) {
        if (hitSphere(r, s.spheres[i], t)) {
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

bool blocked(scene const& s, ray const& shadow, float distance) {
    for (unsigned k = 0; k < s.spheres.size(); ++k) {
        if (hitSphere(shadow, s.spheres[k], distance)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void tracePixel(scene const& s, int x, int y, float& red, float& green, float& blue) {
    ray const view{{static_cast<float>(x), static_cast<float>(y), -10000.0f}, {0.0f, 0.0f, 1.0f}};
    float t = 20000.0f;
    int const nearest = nearestSphere(s, view, t);
    tracePasses(
        s, view, nearest, t, [&s](ray const& r, float& limit) { return nearestSphere(s, r, limit); },
        [&s](ray const& shadow, float d, unsigned, unsigned) { return blocked(s, shadow, d); }, red, green, blue);
}
