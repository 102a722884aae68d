/*
 * Appends randomly drawn spheres to a scene with five generator draws per sphere, so a larger
 * count from the same seed only extends the sequence.
 */
#include "scenes/crowd.h"

void addCrowd(splitmix& g, crowd const& c, int count, scene& s) {
    int const materials = static_cast<int>(s.materials.size());
    for (int i = 0; i < count; ++i) {
        sphere b{};
        b.center.x = uniform(g, c.low.x, c.high.x);
        b.center.y = uniform(g, c.low.y, c.high.y);
        b.center.z = uniform(g, c.low.z, c.high.z);
        b.radius = uniform(g, c.smallest, c.largest);
        b.materialIndex = below(g, materials);
        s.spheres.push_back(b);
    }
}
