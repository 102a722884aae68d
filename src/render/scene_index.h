#pragma once

#include <vector>

#include "geometry/ray.h"
#include "render/blockers.h"
#include "scene/records.h"

// The view-ray footprint of one sphere: the pixels whose view ray hitSphere
// can possibly accept lie within the disk around (cx, cy).
struct disk {
    double cx, cy;
    double radiusSquared;
    unsigned sphere;
};

// A box over the sphere boxes below it; a leaf when count > 0, otherwise its
// children are nodes first and first + 1.
struct node {
    double mid[3];   // centre of the box
    double half[3];  // half its size along each axis
    double halfSum;
    double radius;  // the largest |radius| below
    unsigned first;
    unsigned count;
};

// Built once from a scene; answers nearest-hit and shadow queries exactly as
// the scan over every sphere does. Spheres that repeat an earlier one bit for
// bit are left out: the earlier one gives the same root and wins ties.
struct sceneIndex {
    std::vector<unsigned> always;  // spheres without bounds: tested for every ray
    std::vector<disk> disks;       // every other sphere, for view rays
    std::vector<node> nodes;       // the tree over the same spheres, nodes[0] the root
    std::vector<unsigned> leafSpheres;
    blockerLists blockers;
    bool scanOnly = false;  // so few spheres that the plain scan is faster
};

// Below this many distinct spheres the plain scan is faster than the tree
// for reflected rays (measured on 1920x1080 and 640x480 scenes: the two are
// even from 16 to 48 spheres, the scan clearly slower from 64).
constexpr std::size_t scanBelow = 32;

// scanUnder lets tests force the tree onto small scenes.
sceneIndex buildIndex(scene const& s, std::size_t scanUnder = scanBelow);

// Index of the nearest sphere along r, or -1, with t its distance: the scan's
// answer with t starting at 20000.
int nearestHit(scene const& s, sceneIndex const& index, ray const& r, float& t);

// Whether some sphere has a root strictly between 0.1 and distance. A ray
// from a point of sphere `from` towards light `lit` may use their blocker
// list; any other ray passes from = noSlot.
bool shadowed(scene const& s, sceneIndex const& index, ray const& r, float distance, unsigned from = noSlot,
              unsigned lit = 0);

// Keeps (t, i) for sphere i when hitSphere accepts a root that is nearer than
// t, or as near with a lower index than nearest.
void considerSphere(scene const& s, unsigned i, ray const& r, float& t, int& nearest);
