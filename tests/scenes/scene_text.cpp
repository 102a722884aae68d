/*
 * Turns a scene into text with the three counts ahead of the records, so a reader knows how many
 * lines of each kind follow. Floats go through addFloats and floatText; sizes, counts and material
 * indices are written as integers.
 */
#include "scenes/scene_text.h"

#include <charconv>
#include <initializer_list>

std::string floatText(float v) {
    // The shortest digits that read back as v, written without an exponent:
    // the same text on every platform that rounds correctly.
    char text[64];
    // 64 characters are enough: the largest float has 39 digits, and the smallest subnormal is
    // "0." and 45 decimals. No terminator is written, so r.ptr marks the end.
    std::to_chars_result const r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
    return std::string(text, r.ptr);
}

namespace {

void addFloats(std::string& out, std::initializer_list<float> values) {
    // Empty before the first value, so a line never starts with a space.
    char const* separator = "";
    for (float v : values) {
        out += separator;
        out += floatText(v);
        separator = " ";
    }
}

}  // namespace

std::string sceneText(scene const& s) {
    std::string out = std::to_string(s.width) + " " + std::to_string(s.height) + "\n";
    out += std::to_string(s.materials.size()) + " " + std::to_string(s.spheres.size()) + " " +
           std::to_string(s.lights.size()) + "\n";
    for (material const& m : s.materials) {
        addFloats(out, {m.red, m.green, m.blue, m.reflection});
        out += "\n";
    }
    for (sphere const& b : s.spheres) {
        addFloats(out, {b.center.x, b.center.y, b.center.z, b.radius});
        out += " " + std::to_string(b.materialIndex) + "\n";
    }
    for (light const& l : s.lights) {
        addFloats(out, {l.pos.x, l.pos.y, l.pos.z, l.red, l.green, l.blue});
        out += "\n";
    }
    return out;
}
