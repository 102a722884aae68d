#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "accel/index_build.h"
#include "accel/kernel_set.h"
#include "geometry/ray.h"
#include "scene/records.h"

// Ray-by-ray comparison of the index with the plain scan, for the tests.
struct tally {
    std::int64_t rays = 0;
    std::int64_t mismatches = 0;
    std::string first;  // what went wrong first
};

// Compares both answers for one ray: nearest index and distance from the
// far limit, and the shadow answer for limit (as the light distance).
void compareRay(sphereIndex const& index, ray const& r, float limit, tally& out);

// Traces every pixel of the scene through the pass loop with answers that
// ask both the plain scan and the index, count every disagreement and go on
// with the scan's answer; checks that each sphere hitSphere accepts on a
// view ray is in that row's spans and each one that blocks a listed shadow
// ray or meets a ray inside its nearby reach is in the list; and compares
// each pixel's three floats from both indexed tracers, a pixel at a time
// and, with packets, as packets at each lane width, with tracePixel's, bit
// for bit. The packets find first hits from the sweep alone, so one tree
// width of a scene is enough for them. Needs an index fresh from
// buildIndex, with a tree and a sweep.
void compareImage(builtIndex& built, tally& out, bool packets = true);

// Draws s with the literal and the indexed program's draw into files named
// after tag and the process, expects the same bytes, a header and every
// pixel, and gives which parts of the index the indexed draw built.
indexParts expectSameImageFiles(scene const& s, std::string const& tag);

// The name of every kernel set, whether this CPU runs it or not: the tests
// of a set that kernelsNamed does not give here are skipped.
std::vector<char const*> everyKernelName();

// Whether the set's packets are its own: the eight-wide set of baseline
// lanes traces its packets as the four-wide one does.
bool ownPackets(kernelSet const& set);

// The entry of list `list` (one per light, then the nearby one) of sphere
// `from`, its row given now if it has none yet; null outside the tree or
// without room.
listEntry const* listEntryOf(sphereIndex& index, unsigned from, std::size_t list);

// A factor from RAYTRACE_TEST_SCALE (default 1) for the sizes of the
// generated cases.
int testScale();
