#include "render/tracer.h"

#include <cmath>
#include <cstddef>

#include "geometry/intersect.h"

namespace {

constexpr int maxPasses = 10;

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
    float sumRed = 0.0f;
    float sumGreen = 0.0f;
    float sumBlue = 0.0f;
    float coef = 1.0f;
    int level = 0;
    ray current{{static_cast<float>(x), static_cast<float>(y), -10000.0f}, {0.0f, 0.0f, 1.0f}};
    do {
        float t = 20000.0f;
        int const nearest = nearestSphere(s, current, t);
        if (nearest == -1) {
            break;
        }
        sphere const& hitOne = s.spheres[static_cast<std::size_t>(nearest)];
        point const hit = current.start + t * current.dir;
        vecteur n = hit - hitOne.center;
        float const q = n * n;
        if (q == 0.0f) {
            break;  // the hit point is the centre: no normal
        }
        // One square root, then a true division.
        float const k = 1.0f / std::sqrt(q);
        n = k * n;
        // Scenes are checked on loading; this only keeps a bad index from
        // reading outside the array.
        if (hitOne.materialIndex < 0 || static_cast<std::size_t>(hitOne.materialIndex) >= s.materials.size()) {
            break;
        }
        material const& mat = s.materials[static_cast<std::size_t>(hitOne.materialIndex)];
        for (unsigned j = 0; j < s.lights.size(); ++j) {
            light const& lit = s.lights[j];
            vecteur const toLight = lit.pos - hit;
            // Written so that a NaN is not skipped.
            if (n * toLight <= 0.0f) {
                continue;
            }
            float const d = std::sqrt(toLight * toLight);
            if (d <= 0.0f) {
                continue;
            }
            // The reciprocal first, then the scaling.
            ray const shadow{hit, (1.0f / d) * toLight};
            if (blocked(s, shadow, d)) {
                continue;
            }
            float const f = (shadow.dir * n) * coef;
            sumRed = sumRed + ((lit.red * f) * mat.red);
            sumGreen = sumGreen + ((lit.green * f) * mat.green);
            sumBlue = sumBlue + ((lit.blue * f) * mat.blue);
        }
        coef = mat.reflection * coef;
        float const along = current.dir * n;
        float const m = along + along;
        current.start = hit;
        current.dir = current.dir - m * n;
        ++level;
    } while (coef > 0.0f && level < maxPasses);
    red = sumRed;
    green = sumGreen;
    blue = sumBlue;
}
