#include "avx2_meets.h"

// As in the AVX2 kernels: the shared headers before the target region, the
// lanes and the box test's template inside it.
#include "accel/simd/lanes.h"
#include "accel/simd/lanes_pair.h"
#include "accel/tree/box_query.h"
#include "accel/tree/node.h"

#if defined(__x86_64__) || defined(__i386__)
#include "accel/simd/avx2_begin.h"
#include "accel/simd/lanes_avx2.h"
#endif

#include "accel/tree/box_test.h"

#if defined(__x86_64__) || defined(__i386__)
unsigned meetsAvx2(wideNode<8> const& n, boxQuery const& q, float high, float entry[8]) {
    return meets<lanesAvx2>(n, q, high, entry);
}
#include "accel/simd/avx2_end.h"
#else
unsigned meetsAvx2(wideNode<8> const& n, boxQuery const& q, float high, float entry[8]) {
    return meets<lanesPair>(n, q, high, entry);
}
#endif
