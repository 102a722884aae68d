// The kernels of the four-wide tree in four lanes of the baseline
// instruction set (SSE2, NEON or plain): the set of every CPU without AVX2.
#include "accel/kernel_set.h"
#include "accel/kernels/set_of.h"
#include "accel/simd/lanes.h"

extern kernelSet const fourKernels;
kernelSet const fourKernels = kernelsOf<lanes4, lanes4, 4>("four");
