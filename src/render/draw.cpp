#include "render/draw.h"

namespace {

// Every pixel traced by the plain scan.
struct plainTracer {
    scene const& s;
};

void startRow(plainTracer& /*tracer*/, int /*y*/) {}

int blackUntil(plainTracer& /*tracer*/, int x) { return x; }

int traceRun(plainTracer& tracer, int x, int y, int /*count*/, float* red, float* green, float* blue) {
    tracePixel(tracer.s, x, y, red[0], green[0], blue[0]);
    return 1;
}

}  // namespace

bool draw(char* fileName, scene const& s, std::string& problem) {
    plainTracer tracer{s};
    return drawWith(fileName, s, problem, tracer);
}
