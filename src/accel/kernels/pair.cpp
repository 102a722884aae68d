// The kernels of the eight-wide tree in two halves of four baseline lanes,
// packets in four: never the fastest, it shows that the eight-wide tree
// answers as the four-wide one on any CPU.
#include "accel/kernel_set.h"
#include "accel/kernels/set_of.h"
#include "accel/simd/lanes.h"
#include "accel/simd/lanes_pair.h"

extern kernelSet const pairKernels;
kernelSet const pairKernels = kernelsOf<lanesPair, lanes4, 4>("eight");
