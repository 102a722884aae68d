#pragma once

#include <cstdint>

struct sphereTree;
struct boxQuery;

// A leaf visit behind a pointer, for walks whose caller is not compiled
// with the kernel's lanes (the lists' collection): call(context, first,
// count) as the walk's visit (walk.h), true to stop.
struct leafVisit {
    bool (*call)(void* context, std::uint32_t first, std::uint32_t count);
    void* context;
};

// Every leaf the query meets within [q.low, high], in index order, until
// the visit returns true; true when it did.
using leafWalk = bool (*)(sphereTree const& tree, boxQuery const& q, float high, leafVisit visit);
