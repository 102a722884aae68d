#pragma once

#include <cstdio>

#include "scene/records.h"

// The queries a render makes, for the benchmark's time per query: every
// pixel's view ray, every shadow ray cast and every reflected ray traced.
// They are a property of the scene, the same for every exact tracer, so they
// are counted in the pass loop both tracers share. Beside them, the work the
// index does to answer them: the tracer's own, so that a test can see what
// each of its policies saves. Only the counting programs
// (RAYTRACE_COUNT_QUERIES) count; everywhere else these functions are empty
// and compile to nothing.
enum class query { firstHit, shadowRay, bounce };

// sphereTest: a sphere decided by hitSphere for the index (the plain scan's
// are not counted); nodeVisit: a node of the tree whose boxes a walk
// tested; listMade: a sphere list collected, whether it is kept or too long;
// keptBlocker: a shadow ray answered by the last blocker its waiting list
// kept, without a walk.
enum class work { sphereTest, nodeVisit, listMade, keptBlocker };

#ifdef RAYTRACE_COUNT_QUERIES

inline unsigned long long queryCounts[3] = {};
inline unsigned long long workCounts[4] = {};
// The same work by the kind of ray it answered: a shadow or reflected ray's
// from its count to the end of its pixel's next query, a view ray's from the
// end of the pixel before.
inline unsigned long long workOfKind[3][4] = {};
inline query askedNow = query::firstHit;

// A view ray counts as a first hit once it is known to meet a sphere; its
// work is counted before that.
inline void countQuery(query q) {
    ++queryCounts[static_cast<int>(q)];
    if (q != query::firstHit) {
        askedNow = q;
    }
}

// The pixel's passes are done: the work that follows is the next view ray's.
inline void countPixelDone() { askedNow = query::firstHit; }

inline void countWork(work w) {
    ++workCounts[static_cast<int>(w)];
    ++workOfKind[static_cast<int>(askedNow)][static_cast<int>(w)];
}

// Three lines on standard error. Views are all pixels, met or missed, traced
// or known black; first hits are the view rays that meet a sphere. The
// second line is the index's work, all 0 where no index is used; the third
// splits its sphere tests and node visits by the kind of ray they answered.
inline void reportQueries(scene const& s) {
    unsigned long long const views =
        static_cast<unsigned long long>(s.width) * static_cast<unsigned long long>(s.height);
    unsigned long long const shadows = queryCounts[static_cast<int>(query::shadowRay)];
    unsigned long long const bounces = queryCounts[static_cast<int>(query::bounce)];
    std::fprintf(stderr, "queries=%llu views=%llu firsthits=%llu shadows=%llu bounces=%llu\n",
                 views + shadows + bounces, views, queryCounts[static_cast<int>(query::firstHit)], shadows, bounces);
    std::fprintf(stderr, "spheretests=%llu nodes=%llu lists=%llu keptblockers=%llu\n",
                 workCounts[static_cast<int>(work::sphereTest)], workCounts[static_cast<int>(work::nodeVisit)],
                 workCounts[static_cast<int>(work::listMade)], workCounts[static_cast<int>(work::keptBlocker)]);
    auto const of = [](query q, work w) { return workOfKind[static_cast<int>(q)][static_cast<int>(w)]; };
    std::fprintf(stderr,
                 "viewtests=%llu shadowtests=%llu bouncetests=%llu viewnodes=%llu shadownodes=%llu bouncenodes=%llu\n",
                 of(query::firstHit, work::sphereTest), of(query::shadowRay, work::sphereTest),
                 of(query::bounce, work::sphereTest), of(query::firstHit, work::nodeVisit),
                 of(query::shadowRay, work::nodeVisit), of(query::bounce, work::nodeVisit));
}

#else

inline void countQuery(query /*q*/) {}

inline void countPixelDone() {}

inline void countWork(work /*w*/) {}

inline void reportQueries(scene const& /*s*/) {}

#endif
