#include "render/indexed_tracer.h"

#include <cmath>
#include <cstddef>

namespace {

constexpr int maxPasses = 10;

}  // namespace

ray viewRay(int x, int y) { return {{static_cast<float>(x), static_cast<float>(y), -10000.0f}, {0.0f, 0.0f, 1.0f}}; }

int nearestOnView(scene const& s, sceneIndex const& index, ray const& view, span const* candidates, std::size_t count,
                  float& t) {
    int nearest = -1;
    for (std::size_t k = 0; k < count; ++k) {
        considerSphere(s, candidates[k].sphere, view, t, nearest);
    }
    for (unsigned i : index.always) {
        considerSphere(s, i, view, t, nearest);
    }
    return nearest;
}

// The pass loop of tracePixel step for step, with the two scans answered by
// the index; the shading arithmetic must stay in the same order.
void traceFrom(scene const& s, sceneIndex const& index, int x, int y, int nearest, float t, float& red, float& green,
               float& blue) {
    float sumRed = 0.0f;
    float sumGreen = 0.0f;
    float sumBlue = 0.0f;
    float coef = 1.0f;
    int level = 0;
    ray current = viewRay(x, y);
    while (nearest != -1) {
        sphere const& hitOne = s.spheres[static_cast<std::size_t>(nearest)];
        point const hit = current.start + t * current.dir;
        vecteur n = hit - hitOne.center;
        float const q = n * n;
        if (q == 0.0f) {
            break;
        }
        float const k = 1.0f / std::sqrt(q);
        n = k * n;
        if (hitOne.materialIndex < 0 || static_cast<std::size_t>(hitOne.materialIndex) >= s.materials.size()) {
            break;
        }
        material const& mat = s.materials[static_cast<std::size_t>(hitOne.materialIndex)];
        for (unsigned j = 0; j < s.lights.size(); ++j) {
            light const& lit = s.lights[j];
            vecteur const toLight = lit.pos - hit;
            if (n * toLight <= 0.0f) {
                continue;
            }
            float const d = std::sqrt(toLight * toLight);
            if (d <= 0.0f) {
                continue;
            }
            ray const shadow{hit, (1.0f / d) * toLight};
            if (shadowed(s, index, shadow, d, static_cast<unsigned>(nearest), j)) {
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
        if (!(coef > 0.0f && level < maxPasses)) {
            break;
        }
        t = 20000.0f;
        nearest = nearestHit(s, index, current, t);
    }
    red = sumRed;
    green = sumGreen;
    blue = sumBlue;
}
