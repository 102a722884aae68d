#pragma once

#include <cmath>
#include <cstddef>

#include "geometry/ray.h"
#include "render/camera.h"
#include "render/query_count.h"
#include "scene/records.h"

// The passes of one pixel from its first hit on: the diffuse light of every
// unshadowed light, weighted by the reflections met so far, then the mirror
// bounce, for at most maxPasses surface points. The tracers differ only in
// how they answer the two scans, so those come in as one answers value,
// asked through three free functions found for its type:
//   leaving(answers, hit, sphere): what the answers keep of a hit point on
//     that sphere, `from` below, asked once before the rays that leave it;
//   nearestOf(answers, ray, t, from): the nearest sphere (or -1) with t its
//     distance, t entering as farLimit, for a ray that starts at `from`;
//   blockedOf(answers, shadow, d, from, lightIndex): whether a sphere has a
//     root strictly between selfHitMargin and d on the shadow ray from
//     `from` to light `lightIndex`.
// Every float step below is in the order the image depends on.
template <typename Answers>
void tracePasses(scene const& s, ray current, int nearest, float t, Answers& answers, float& red, float& green,
                 float& blue) {
    float sumRed = 0.0f;
    float sumGreen = 0.0f;
    float sumBlue = 0.0f;
    float coef = 1.0f;
    int level = 0;
    // Read once: the compiler cannot tell that the answers leave the scene's
    // arrays alone.
    sphere const* const spheres = s.spheres.data();
    material const* const materials = s.materials.data();
    std::size_t const materialCount = s.materials.size();
    light const* const lights = s.lights.data();
    std::size_t const lightCount = s.lights.size();
    if (nearest != -1) {
        countQuery(query::firstHit);
    }
    while (nearest != -1) {
        sphere const& hitOne = spheres[nearest];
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
        if (hitOne.materialIndex < 0 || static_cast<std::size_t>(hitOne.materialIndex) >= materialCount) {
            break;
        }
        material const& mat = materials[hitOne.materialIndex];
        auto from = leaving(answers, hit, static_cast<unsigned>(nearest));
        for (unsigned j = 0; j < lightCount; ++j) {
            light const& lamp = lights[j];
            vecteur const toLight = lamp.pos - hit;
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
            countQuery(query::shadowRay);
            if (blockedOf(answers, shadow, d, from, j)) {
                continue;
            }
            float const f = (shadow.dir * n) * coef;
            sumRed = sumRed + ((lamp.red * f) * mat.red);
            sumGreen = sumGreen + ((lamp.green * f) * mat.green);
            sumBlue = sumBlue + ((lamp.blue * f) * mat.blue);
        }
        coef = mat.reflection * coef;
        float const along = current.dir * n;
        float const m = along + along;
        current.start = hit;
        current.dir = current.dir - m * n;
        ++level;
        // Written so that a NaN weight ends the pixel.
        if (!(coef > 0.0f && level < maxPasses)) {
            break;
        }
        t = farLimit;
        countQuery(query::bounce);
        nearest = nearestOf(answers, current, t, from);
    }
    countPixelDone();
    red = sumRed;
    green = sumGreen;
    blue = sumBlue;
}
