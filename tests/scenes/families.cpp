#include "scenes/families.h"

#include <cstddef>

#include "scenes/crowd.h"
#include "scenes/random.h"

namespace {

constexpr int pixelsPerSphere = 384;  // 320 x 240 / 200

void exampleScene(scene& s) {
    s.width = 320;
    s.height = 240;
    s.materials = {{1.0f, 0.2f, 0.2f, 0.5f}, {0.0f, 0.0f, 1.0f, 0.0f}};
    s.spheres = {{{160.0f, 120.0f, 50.0f}, 40.0f, 0}};
    s.lights = {{{0.0f, 240.0f, -100.0f}, 1.0f, 1.0f, 1.0f}};
}

// Half of the materials are matte, the other half mirrors of strength
// 0.3..0.8, so every scene with enough spheres has reflections.
void addMaterials(splitmix& g, int count, scene& s) {
    for (int i = 0; i < count; ++i) {
        material m{};
        m.red = uniform(g, 0.2f, 1.0f);
        m.green = uniform(g, 0.2f, 1.0f);
        m.blue = uniform(g, 0.2f, 1.0f);
        m.reflection = i % 2 == 0 ? 0.0f : uniform(g, 0.3f, 0.8f);
        s.materials.push_back(m);
    }
}

// Centres over the whole image, near the plane z = 0.
void addSpheres(splitmix& g, int count, float minRadius, float maxRadius, float depth, scene& s) {
    point const low{0.0f, 0.0f, -depth};
    point const high{static_cast<float>(s.width), static_cast<float>(s.height), depth};
    addCrowd(g, {low, high, minRadius, maxRadius}, count, s);
}

// Three lights in front of the spheres and above the image, at fractions of
// its size, so a scaled image gets a scaled lighting.
void addLights(float distance, scene& s) {
    float const w = static_cast<float>(s.width);
    float const h = static_cast<float>(s.height);
    s.lights.push_back({{0.15f * w, 1.3f * h, -distance}, 0.6f, 0.6f, 0.6f});
    s.lights.push_back({{0.5f * w, 1.6f * h, -1.1f * distance}, 0.5f, 0.45f, 0.4f});
    s.lights.push_back({{0.9f * w, 1.2f * h, -0.9f * distance}, 0.35f, 0.4f, 0.5f});
}

int sphereCount(int width, int height) {
    long long const pixels = static_cast<long long>(width) * height;
    return static_cast<int>((pixels + pixelsPerSphere / 2) / pixelsPerSphere);
}

// A few spheres inside the first 256 x 256 pixels; a larger image only adds
// background, so memory use is all that changes with the size.
void sizeScene(splitmix& g, scene& s) {
    addMaterials(g, 4, s);
    for (int i = 0; i < 8; ++i) {
        sphere b{};
        b.center = {uniform(g, 0.0f, 256.0f), uniform(g, 0.0f, 256.0f), uniform(g, -20.0f, 20.0f)};
        b.radius = uniform(g, 10.0f, 40.0f);
        b.materialIndex = i % 4;
        s.spheres.push_back(b);
    }
    s.lights.push_back({{64.0f, 400.0f, -500.0f}, 0.7f, 0.7f, 0.7f});
    s.lights.push_back({{300.0f, 300.0f, -400.0f}, 0.4f, 0.3f, 0.3f});
}

// Centres from -W/2 to 3W/2 and -H/2 to 3H/2, so the image sees a quarter
// of the crowd and its mirrors see the rest; z from -200 to 2000, so a pixel
// is covered many deep. Materials and lights come first, so a count changes
// neither.
void crowdedScene(splitmix& g, int count, scene& s) {
    float const w = static_cast<float>(s.width);
    float const h = static_cast<float>(s.height);
    for (int i = 0; i < 8; ++i) {
        material m{};
        m.red = unit(g);
        m.green = unit(g);
        m.blue = unit(g);
        m.reflection = unit(g) < 0.3f ? uniform(g, 0.3f, 0.9f) : uniform(g, 0.0f, 0.2f);
        s.materials.push_back(m);
    }
    for (int i = 0; i < 3; ++i) {
        light l{};
        l.pos = {uniform(g, -w, 2.0f * w), uniform(g, -h, 2.0f * h), uniform(g, -2000.0f, -200.0f)};
        l.red = uniform(g, 0.2f, 0.8f);
        l.green = uniform(g, 0.2f, 0.8f);
        l.blue = uniform(g, 0.2f, 0.8f);
        s.lights.push_back(l);
    }
    addCrowd(g, {{-0.5f * w, -0.5f * h, -200.0f}, {1.5f * w, 1.5f * h, 2000.0f}, 2.0f, 10.0f}, count, s);
}

// k / 100 for an integer k in [lo, hi): the float nearest a number of two
// decimal places, which reading its decimal text also gives.
float hundredths(splitmix& g, int lo, int hi) { return static_cast<float>(lo + below(g, hi - lo)) / 100.0f; }

// Spheres from 10 to 2000 in front of the camera (at z = -10000) or up to 100
// behind it, of radii up to a quarter of the width, so that they overlap and
// nest; lights around the camera's plane, spread over three times the image.
void mixedScene(splitmix& g, int materials, int spheres, int lights, scene& s) {
    int const w = s.width;
    int const h = s.height;
    for (int i = 0; i < materials; ++i) {
        material m{};
        m.reflection = i % 4 == 3 ? (oneIn(g, 2) ? 1.0f : 0.95f) : hundredths(g, 0, 80);
        m.red = hundredths(g, 0, 100);
        m.green = hundredths(g, 0, 100);
        m.blue = hundredths(g, -10, 100);
        s.materials.push_back(m);
    }
    for (int i = 0; i < spheres; ++i) {
        sphere b{};
        b.center.x = i % 7 == 0 ? static_cast<float>(below(g, w + 1)) : hundredths(g, -1000, 100 * w + 1000);
        b.center.y = i % 7 == 0 ? static_cast<float>(below(g, h + 1)) : hundredths(g, -1000, 100 * h + 1000);
        b.center.z = i % 11 == 5 ? hundredths(g, -1010000, -1000000) : hundredths(g, -999000, -800000);
        b.radius = hundredths(g, 10, 25 * w + 100);
        b.materialIndex = below(g, materials);
        s.spheres.push_back(b);
    }
    for (int i = 0; i < lights; ++i) {
        light l{};
        l.pos.x = hundredths(g, -100 * w, 200 * w);
        l.pos.y = hundredths(g, -100 * h, 200 * h);
        l.pos.z = hundredths(g, -1050000, -900000);
        l.red = hundredths(g, -20, 160);
        l.green = hundredths(g, 0, 120);
        l.blue = hundredths(g, 0, 250);
        s.lights.push_back(l);
    }
}

}  // namespace

bool knownFamily(std::string const& family) {
    return family == "example" || family == "sparse20" || family == "dense2000" || family == "density" ||
           family == "size" || family == "crowded" || family == "mixed";
}

bool sizedFamily(std::string const& family) {
    return family == "density" || family == "size" || family == "crowded" || family == "mixed";
}

void defaultSize(std::string const& family, int& width, int& height) {
    if (family == "sparse20") {
        width = 1920;
        height = 1080;
    } else if (family == "dense2000") {
        width = 640;
        height = 480;
    } else if (family == "size") {
        width = 256;
        height = 256;
    } else if (family == "crowded") {
        width = 960;
        height = 540;
    } else if (family == "mixed") {
        width = 96;
        height = 64;
    } else {
        width = 320;
        height = 240;
    }
}

void makeScene(std::string const& family, recipe const& o, scene& s) {
    splitmix g{o.seed};
    defaultSize(family, s.width, s.height);
    if (sizedFamily(family) && o.width > 0 && o.height > 0) {
        s.width = o.width;
        s.height = o.height;
    }
    if (family == "example") {
        exampleScene(s);
    } else if (family == "sparse20") {
        addMaterials(g, 6, s);
        addSpheres(g, 20, 5.0f, 60.0f, 40.0f, s);
        addLights(1000.0f, s);
    } else if (family == "dense2000") {
        addMaterials(g, 8, s);
        addSpheres(g, 2000, 2.0f, 8.0f, 50.0f, s);
        addLights(1000.0f, s);
    } else if (family == "density") {
        addMaterials(g, 8, s);
        addSpheres(g, sphereCount(s.width, s.height), 2.0f, 8.0f, 50.0f, s);
        addLights(0.5f * static_cast<float>(s.width + s.height), s);
    } else if (family == "size") {
        sizeScene(g, s);
    } else if (family == "crowded") {
        crowdedScene(g, o.spheres > 0 ? o.spheres : 12500, s);
    } else if (family == "mixed") {
        mixedScene(g, o.materials > 0 ? o.materials : 6, o.spheres > 0 ? o.spheres : 40, o.lights > 0 ? o.lights : 3,
                   s);
    }
    if (o.rows > 0 && o.rows < s.height) {
        s.height = o.rows;
    }
}
