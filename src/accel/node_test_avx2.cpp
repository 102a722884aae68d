#include "accel/node_test_avx2.h"

// Every header whose inline functions other units share comes before the
// target region, so that none of them is compiled here for AVX2 and then
// picked by the linker for code that runs on any CPU. Within the region are
// only the AVX2 lanes and the box test's template, instantiated for them
// alone. The region enables AVX2, not FMA: each lane rounds as the scalar
// code does.
#include "accel/box_query.h"
#include "accel/wide_node.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "accel/lanes_avx2.h"
#include "accel/node_test.h"

unsigned meetsAvx2(wideNode<8> const& n, boxQuery const& q, float high, float entry[8]) {
    return meets<lanesAvx2>(n, q, high, entry);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

#include "accel/lanes_pair.h"
#include "accel/node_test.h"

unsigned meetsAvx2(wideNode<8> const& n, boxQuery const& q, float high, float entry[8]) {
    return meets<lanesPair>(n, q, high, entry);
}

#endif
