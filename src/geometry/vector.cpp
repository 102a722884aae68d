/*
 * Componentwise single-precision arithmetic on points and displacements, where the operand types
 * choose the result: point minus point gives a displacement, point minus displacement another
 * point, and displacement times displacement the dot product.
 */
#include "geometry/vector.h"

point operator+(point const& p, vecteur const& v) { return {p.x + v.x, p.y + v.y, p.z + v.z}; }

point operator-(point const& p, vecteur const& v) { return {p.x - v.x, p.y - v.y, p.z - v.z}; }

vecteur operator-(point const& a, point const& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

vecteur operator*(float s, vecteur const& v) { return {s * v.x, s * v.y, s * v.z}; }

vecteur operator-(vecteur const& a, vecteur const& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

float operator*(vecteur const& a, vecteur const& b) {
    float const xy = a.x * b.x + a.y * b.y;
    return xy + a.z * b.z;
}
