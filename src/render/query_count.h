#pragma once

#include <cstdio>

#include "scene/records.h"

// The queries a render makes, for the benchmark's time per query: every
// pixel's view ray, every shadow ray cast and every reflected ray traced.
// They are a property of the scene, the same for every exact tracer, so they
// are counted in the pass loop both tracers share. Only the counting
// programs (RAYTRACE_COUNT_QUERIES) count; everywhere else these functions
// are empty and compile to nothing.
enum class query { firstHit, shadowRay, bounce };

#ifdef RAYTRACE_COUNT_QUERIES

inline unsigned long long queryCounts[3] = {};

inline void countQuery(query q) { ++queryCounts[static_cast<int>(q)]; }

// One line on standard error. Views are all pixels, met or missed, traced or
// known black; first hits are the view rays that meet a sphere.
inline void reportQueries(scene const& s) {
    unsigned long long const views =
        static_cast<unsigned long long>(s.width) * static_cast<unsigned long long>(s.height);
    unsigned long long const shadows = queryCounts[static_cast<int>(query::shadowRay)];
    unsigned long long const bounces = queryCounts[static_cast<int>(query::bounce)];
    std::fprintf(stderr, "queries=%llu views=%llu firsthits=%llu shadows=%llu bounces=%llu\n",
                 views + shadows + bounces, views, queryCounts[static_cast<int>(query::firstHit)], shadows, bounces);
}

#else

inline void countQuery(query /*q*/) {}

inline void reportQueries(scene const& /*s*/) {}

#endif
