// The program with Embree 3 answering every query, on one thread: the peer
// the benchmark times the indexed program against. The pixels, the pass loop
// and the image writer are the program's own; the library finds the nearest
// sphere of each view and reflected ray and whether a shadow ray is blocked.
// The spheres are user geometry whose callbacks run hitSphere, so each query
// is decided by the same single-precision test as the scan's. Which sphere
// wins an exact tie of distances depends on the order the library visits
// them, so a few pixels may differ from the scan's: compare its times,
// never its bytes.
#include <embree3/rtcore.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>

#include "geometry/intersect.h"
#include "render/camera.h"
#include "render/draw.h"
#include "render/passes.h"
#include "render/query_count.h"
#include "render/tracer.h"
#include "run.h"
#include "scene/records.h"

namespace {

// The library's handles of one scene, released together.
struct libraryScene {
    RTCDevice device = nullptr;
    RTCScene handle = nullptr;
};

void release(libraryScene& l) {
    if (l.handle != nullptr) {
        rtcReleaseScene(l.handle);
    }
    if (l.device != nullptr) {
        rtcReleaseDevice(l.device);
    }
}

// The query the library is answering, so that the counting build can tell
// the spheres decided for view, shadow and reflected rays apart.
enum class asked { view, shadow, bounce };

asked current = asked::view;

#ifdef RAYTRACE_COUNT_QUERIES

unsigned long long testsFor[3] = {};

void countTest() {
    countWork(work::sphereTest);
    ++testsFor[static_cast<int>(current)];
}

// A third line beside the pass loop's two.
void reportTests() {
    std::fprintf(stderr, "viewtests=%llu shadowtests=%llu bouncetests=%llu\n", testsFor[0], testsFor[1], testsFor[2]);
}

#else

void countTest() {}

void reportTests() {}

#endif

#ifdef BENCH_QUERY_TIMES

// The time stamp counter read around every query, its cycles summed by the
// kind of query, and around the whole render beside the steady clock, so
// that cycles become seconds. Its own reads, some tens of cycles, are
// counted in each query.
unsigned long long cyclesFor[3] = {};

struct queryTimer {
    unsigned long long start = __builtin_ia32_rdtsc();
    queryTimer() = default;
    queryTimer(queryTimer const&) = delete;
    queryTimer& operator=(queryTimer const&) = delete;
    ~queryTimer() { cyclesFor[static_cast<int>(current)] += __builtin_ia32_rdtsc() - start; }
};

unsigned long long renderCycles = 0;
double renderSeconds = 0.0;

struct renderTimer {
    unsigned long long cycles = __builtin_ia32_rdtsc();
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    renderTimer() = default;
    renderTimer(renderTimer const&) = delete;
    renderTimer& operator=(renderTimer const&) = delete;
    ~renderTimer() {
        renderCycles += __builtin_ia32_rdtsc() - cycles;
        renderSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

// The seconds of each kind, and of the render: its scene's build, its pixels
// and its image.
void reportTimes() {
    double const perCycle = renderCycles > 0 ? renderSeconds / static_cast<double>(renderCycles) : 0.0;
    std::fprintf(stderr, "viewseconds=%.6f shadowseconds=%.6f bounceseconds=%.6f renderseconds=%.6f\n",
                 static_cast<double>(cyclesFor[0]) * perCycle, static_cast<double>(cyclesFor[1]) * perCycle,
                 static_cast<double>(cyclesFor[2]) * perCycle, renderSeconds);
}

#else

struct queryTimer {};

struct renderTimer {};

void reportTimes() {}

#endif

void sphereBounds(RTCBoundsFunctionArguments const* args) {
    auto const* s = static_cast<scene const*>(args->geometryUserPtr);
    sphere const& b = s->spheres[args->primID];
    // A little wider than the sphere: a ray that grazes it may still meet it
    // by hitSphere's rounding. hitSphere squares the radius, so a negative
    // one is a sphere too.
    float const r = std::fabs(b.radius) * 1.01f + 0.01f;
    RTCBounds& box = *args->bounds_o;
    box.lower_x = b.center.x - r;
    box.lower_y = b.center.y - r;
    box.lower_z = b.center.z - r;
    box.upper_x = b.center.x + r;
    box.upper_y = b.center.y + r;
    box.upper_z = b.center.z + r;
}

ray rayOf(RTCRayN* rays, unsigned n, unsigned i) {
    return {{RTCRayN_org_x(rays, n, i), RTCRayN_org_y(rays, n, i), RTCRayN_org_z(rays, n, i)},
            {RTCRayN_dir_x(rays, n, i), RTCRayN_dir_y(rays, n, i), RTCRayN_dir_z(rays, n, i)}};
}

// The nearest query: tfar is the distance found so far, lowered as
// hitSphere lowers it.
void sphereIntersect(RTCIntersectFunctionNArguments const* args) {
    auto const* s = static_cast<scene const*>(args->geometryUserPtr);
    sphere const& b = s->spheres[args->primID];
    RTCRayN* const rays = RTCRayHitN_RayN(args->rayhit, args->N);
    RTCHitN* const hits = RTCRayHitN_HitN(args->rayhit, args->N);
    for (unsigned i = 0; i < args->N; ++i) {
        if (args->valid[i] == 0) {
            continue;
        }
        countTest();
        float t = RTCRayN_tfar(rays, args->N, i);
        if (hitSphere(rayOf(rays, args->N, i), b, t)) {
            RTCRayN_tfar(rays, args->N, i) = t;
            RTCHitN_primID(hits, args->N, i) = args->primID;
            RTCHitN_geomID(hits, args->N, i) = args->geomID;
            RTCHitN_instID(hits, args->N, i, 0) = args->context->instID[0];
        }
    }
}

// The shadow query: a root before the light ends it, as the library asks,
// by setting tfar to minus infinity.
void sphereOccluded(RTCOccludedFunctionNArguments const* args) {
    auto const* s = static_cast<scene const*>(args->geometryUserPtr);
    sphere const& b = s->spheres[args->primID];
    for (unsigned i = 0; i < args->N; ++i) {
        if (args->valid[i] == 0) {
            continue;
        }
        countTest();
        float t = RTCRayN_tfar(args->ray, args->N, i);
        if (hitSphere(rayOf(args->ray, args->N, i), b, t)) {
            RTCRayN_tfar(args->ray, args->N, i) = -std::numeric_limits<float>::infinity();
        }
    }
}

// The scene's spheres as one user geometry, committed: false when the
// library refuses. One thread; BENCH_LIBRARY_CONFIG adds device options,
// such as isa=sse2 for its four-wide path.
bool buildLibraryScene(scene const& s, libraryScene& l) {
    std::string config = "threads=1";
    if (char const* more = std::getenv("BENCH_LIBRARY_CONFIG")) {
        config = config + "," + more;
    }
    l.device = rtcNewDevice(config.c_str());
    if (l.device == nullptr) {
        return false;
    }
    l.handle = rtcNewScene(l.device);
    RTCGeometry const g = rtcNewGeometry(l.device, RTC_GEOMETRY_TYPE_USER);
    rtcSetGeometryUserPrimitiveCount(g, static_cast<unsigned>(s.spheres.size()));
    // The callbacks only read the scene; the library's interface is not const.
    rtcSetGeometryUserData(g, const_cast<scene*>(&s));  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    rtcSetGeometryBoundsFunction(g, sphereBounds, nullptr);
    rtcSetGeometryIntersectFunction(g, sphereIntersect);
    rtcSetGeometryOccludedFunction(g, sphereOccluded);
    rtcCommitGeometry(g);
    rtcAttachGeometry(l.handle, g);
    rtcReleaseGeometry(g);
    rtcCommitScene(l.handle);
    return rtcGetDeviceError(l.device) == RTC_ERROR_NONE;
}

RTCRay libraryRay(ray const& r, float far) {
    RTCRay q{};
    q.org_x = r.start.x;
    q.org_y = r.start.y;
    q.org_z = r.start.z;
    q.dir_x = r.dir.x;
    q.dir_y = r.dir.y;
    q.dir_z = r.dir.z;
    // hitSphere keeps the self-hit margin; the library's range starts at 0.
    q.tnear = 0.0f;
    q.tfar = far;
    q.mask = ~0U;
    return q;
}

// The nearest sphere along r, or -1, with t lowered to its distance.
int libraryNearest(RTCScene handle, ray const& r, float& t) {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    [[maybe_unused]] queryTimer const timer;
    RTCRayHit query{};
    query.ray = libraryRay(r, t);
    query.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    query.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(handle, &context, &query);
    if (query.hit.geomID == RTC_INVALID_GEOMETRY_ID) {
        return -1;
    }
    t = query.ray.tfar;
    return static_cast<int>(query.hit.primID);
}

bool libraryBlocked(RTCScene handle, ray const& shadow, float distance) {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    [[maybe_unused]] queryTimer const timer;
    RTCRay query = libraryRay(shadow, distance);
    rtcOccluded1(handle, &context, &query);
    return query.tfar < 0.0f;
}

// The library's answers to the pass loop's two queries.
struct libraryAnswers {
    RTCScene handle;
};

unsigned leaving(libraryAnswers const& /*answers*/, point const& /*hit*/, unsigned from) { return from; }

int nearestOf(libraryAnswers const& answers, ray const& r, float& t, unsigned /*from*/) {
    current = asked::bounce;
    return libraryNearest(answers.handle, r, t);
}

bool blockedOf(libraryAnswers const& answers, ray const& shadow, float distance, unsigned /*from*/,
               unsigned /*lightIndex*/) {
    current = asked::shadow;
    return libraryBlocked(answers.handle, shadow, distance);
}

// Every pixel traced, the library answering the queries.
struct libraryTracer {
    scene const& s;
    libraryAnswers answers;
};

void startRow(libraryTracer& /*tracer*/, int /*y*/) {}

int blackUntil(libraryTracer& /*tracer*/, int x) { return x; }

#ifdef BENCH_VIEW_PACKETS

// Up to eight pixels a run: their view rays asked of the library as one
// coherent packet, each pixel's passes then one ray at a time.
int traceRun(libraryTracer& tracer, int x, int y, int count, float* red, float* green, float* blue) {
    int const n = count < longestRun ? count : longestRun;
    alignas(32) int valid[8] = {};
    alignas(32) RTCRayHit8 packet{};
    ray views[8];
    for (int i = 0; i < n; ++i) {
        views[i] = viewRay(x + i, y);
        RTCRay const one = libraryRay(views[i], farLimit);
        valid[i] = -1;
        packet.ray.org_x[i] = one.org_x;
        packet.ray.org_y[i] = one.org_y;
        packet.ray.org_z[i] = one.org_z;
        packet.ray.dir_x[i] = one.dir_x;
        packet.ray.dir_y[i] = one.dir_y;
        packet.ray.dir_z[i] = one.dir_z;
        packet.ray.tnear[i] = one.tnear;
        packet.ray.tfar[i] = one.tfar;
        packet.ray.mask[i] = one.mask;
        packet.hit.geomID[i] = RTC_INVALID_GEOMETRY_ID;
        packet.hit.instID[0][i] = RTC_INVALID_GEOMETRY_ID;
    }
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    context.flags = RTC_INTERSECT_CONTEXT_FLAG_COHERENT;
    current = asked::view;
    rtcIntersect8(valid, tracer.answers.handle, &context, &packet);
    for (int i = 0; i < n; ++i) {
        bool const met = packet.hit.geomID[i] != RTC_INVALID_GEOMETRY_ID;
        int const nearest = met ? static_cast<int>(packet.hit.primID[i]) : -1;
        float const t = met ? packet.ray.tfar[i] : farLimit;
        tracePasses(tracer.s, views[i], nearest, t, tracer.answers, red[i], green[i], blue[i]);
    }
    return n;
}

#else

// One pixel a run.
int traceRun(libraryTracer& tracer, int x, int y, int /*count*/, float* red, float* green, float* blue) {
    ray const view = viewRay(x, y);
    float t = farLimit;
    current = asked::view;
    int const nearest = libraryNearest(tracer.answers.handle, view, t);
    tracePasses(tracer.s, view, nearest, t, tracer.answers, red[0], green[0], blue[0]);
    return 1;
}

#endif

bool drawWithLibrary(char* fileName, scene const& s, std::string& problem) {
    [[maybe_unused]] renderTimer const timer;
    libraryScene l;
    if (!buildLibraryScene(s, l)) {
        release(l);
        problem = "the ray-tracing library could not build the scene";
        return false;
    }
    libraryTracer tracer{s, {l.handle}};
    bool const written = drawWith(fileName, s, problem, tracer);
    release(l);
    return written;
}

}  // namespace

int main(int /*argc*/, char** /*argv*/) {
    char sceneFile[] = "scene.txt";
    char imageFile[] = "test.tga";
    int const status = runOnce(sceneFile, imageFile, drawWithLibrary, std::cerr);
    reportTests();
    reportTimes();
    return status;
}
