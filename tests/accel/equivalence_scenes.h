#pragma once

#include <cstddef>
#include <cstdint>

#include "scene/records.h"

// The scenes the equivalence tests trace, each where the index could most
// easily leave out a sphere that hitSphere accepts. Unless said otherwise a
// scene has four materials, the first a perfect mirror, and three lights; a
// seed names the same scene on every platform.

// Spheres spread over the image and a little beyond, near z = 0, with some
// far ones and some of radius zero.
scene randomScene(std::uint64_t seed);

// Spheres of radius 0 or almost 0 centred on pixels, at depths where the
// rounding of hitSphere widens them by up to a few pixels.
scene tinyOnTheGrid();

// Repeated spheres with different materials, spheres sharing a centre, and
// centres of -0 and +0.
scene duplicates();

// Surfaces near the 20000 limit of the view ray, behind the camera and
// around it.
scene farAway();

// Values without bounds next to ordinary spheres, and lights without them.
scene hugeAndNaN();

// Two mirror walls facing each other with small spheres between them: rays
// bounce the full ten passes and reflected directions drift from unit length.
scene mirrors(std::uint64_t seed);

// Integer centres and radii: view rays at x = cx +- r are tangent, and box
// faces fall on the pixel grid.
scene grazing();

// A dense cluster: the lists of possible blockers grow too long to keep, so
// those shadow rays take the tree.
scene cluster();

// A crowd: centres over twice the image each way and deep in z, radii 1 to
// 3.5, so that each pixel is covered about five deep and a list averages
// dozens of spheres; most materials reflect. Lists there wait for several
// asks, shadow rays meet their last blocker, and view rays stop early.
scene crowded(std::uint64_t seed, int count);

// A mirror and a large sphere beyond its nearby lists: the mirror's
// reflections meet the other sphere only through the tree.
scene apart();

// Only spheres too large for the bounds, so the tree is empty: a mirror in
// front of the camera reflects every view ray back onto a sphere behind it.
scene unboundedOnly();

// Hundreds of radius-0 spheres on one line: boxes without area, a deep tree.
scene collinear();

// Spheres on a few shared columns, with a few shared depths and radii: at
// each of those columns hundreds of spans open at once, many with the same
// root floor, among spans already open.
scene stacked();

// Spheres in a band around the border of the image, some just inside it,
// most outside at up to ten pixels, near and far from the camera (where the
// view disks widen most): disks that just reach the first or last row or
// column, and disks that just miss them.
scene edges(int width, int height, int count);

// n large spheres overlapping over the image, the materials in turn, so
// that rays bounce between them and the three lights shadow each other's
// spheres.
scene fewSpheres(std::size_t n);

// Sixty small spheres over the image and around it, a mirror of the given
// reflection and two matte materials, and `lights` lights in front.
scene smallCrowd(int width, int height, int lights, float reflection);
