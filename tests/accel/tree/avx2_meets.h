#pragma once

#include "accel/tree/box_query.h"
#include "accel/tree/node.h"

// The box test of tree/box_test.h compiled in AVX2 lanes, as the AVX2
// kernels compile it, for comparing its bits and entries with the portable
// lanes'. Call it only where the AVX2 kernels run; off x86 it is the
// portable eight lanes.
unsigned meetsAvx2(wideNode<8> const& n, boxQuery const& q, float high, float entry[8]);
