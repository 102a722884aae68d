#pragma once

#include "accel/box_query.h"
#include "accel/wide_node.h"

// meets (node_test.h) for a node of eight, in AVX2 lanes: the same bits and
// entries as the portable eight lanes. Call it only where cpuHasAvx2(); on
// CPUs of other families it is the portable test.
unsigned meetsAvx2(wideNode<8> const& n, boxQuery const& q, float high, float entry[8]);
