#!/usr/bin/env python3
"""Renders a small, complete scene file to TGA bytes in plain Python and prints
the SHA-256 of the image.

Every float step is a single-precision operation: it is done in double and
rounded to single at once, which for +, -, *, / and the square root gives
exactly the correctly rounded single-precision result (double holds more than
twice the bits of single, plus two). The scene's numbers are rounded from
their decimal text to single precision directly. Written from the program's
definitions alone, for scenes whose every number is present and plain
(no words, no overflow): slow, but small scenes take seconds.

usage: float32_render.py scene.txt
"""

import hashlib
import math
import struct
import sys
from fractions import Fraction


def f32(x):
    """x rounded to single precision, to nearest, ties to even."""
    try:
        return struct.unpack("f", struct.pack("f", x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


def bits_of(v):
    return struct.unpack("I", struct.pack("f", v))[0]


def float_of(bits):
    return struct.unpack("f", struct.pack("I", bits))[0]


def decimal_f32(text):
    """The single-precision value nearest the decimal text, ties to even: the
    double nearest it, rounded, or a neighbour of that, compared exactly."""
    exact = Fraction(text)
    near = f32(float(exact))
    neighbours = (bits_of(near) - 1, bits_of(near) + 1)
    finite = [b for b in neighbours if 0 <= b < 0x7F800000 or 0x80000000 <= b < 0xFF800000]
    candidates = [near] + [float_of(b) for b in finite]
    return min(candidates, key=lambda c: (abs(Fraction(c) - exact), bits_of(c) & 1))


def add(a, b):
    return f32(a + b)


def sub(a, b):
    return f32(a - b)


def mul(a, b):
    return f32(a * b)


def div(a, b):
    return f32(a / b)


def sqrt(a):
    return f32(math.sqrt(a)) if a >= 0 else math.nan


def vsub(a, b):
    return (sub(a[0], b[0]), sub(a[1], b[1]), sub(a[2], b[2]))


def vadd(p, v):
    return (add(p[0], v[0]), add(p[1], v[1]), add(p[2], v[2]))


def scale(s, v):
    return (mul(s, v[0]), mul(s, v[1]), mul(s, v[2]))


def dot(a, b):
    return add(add(mul(a[0], b[0]), mul(a[1], b[1])), mul(a[2], b[2]))


MARGIN = f32(0.1)
FAR = 20000.0


def hit_sphere(start, direction, sphere, t):
    """The lowered t when the ray meets the sphere within (0.1, t), else None."""
    center, radius, _ = sphere
    dist = vsub(center, start)
    b = dot(direction, dist)
    disc = add(sub(mul(b, b), dot(dist, dist)), mul(radius, radius))
    if disc < 0:
        return None
    q = sqrt(disc)
    t0 = sub(b, q)
    t1 = add(b, q)
    found = None
    if MARGIN < t0 < t:
        t = found = t0
    if MARGIN < t1 < t:
        found = t1
    return found


def nearest(spheres, start, direction):
    t, index = FAR, -1
    for i, sphere in enumerate(spheres):
        lowered = hit_sphere(start, direction, sphere, t)
        if lowered is not None:
            t, index = lowered, i
    return t, index


def trace(scene, x, y):
    materials, spheres, lights = scene
    red = green = blue = 0.0
    coef = 1.0
    level = 0
    start, direction = (float(x), float(y), -10000.0), (0.0, 0.0, 1.0)
    while True:
        t, index = nearest(spheres, start, direction)
        if index == -1:
            break
        center, _, material_index = spheres[index]
        hit = vadd(start, scale(t, direction))
        n = vsub(hit, center)
        q = dot(n, n)
        if q == 0:
            break
        n = scale(div(1.0, sqrt(q)), n)
        mat = materials[material_index]
        for pos, colour in lights:
            to_light = vsub(pos, hit)
            if dot(n, to_light) <= 0:
                continue
            d = sqrt(dot(to_light, to_light))
            if d <= 0:
                continue
            shadow = scale(div(1.0, d), to_light)
            if any(hit_sphere(hit, shadow, other, d) is not None for other in spheres):
                continue
            f = mul(dot(shadow, n), coef)
            red = add(red, mul(mul(colour[0], f), mat[0]))
            green = add(green, mul(mul(colour[1], f), mat[1]))
            blue = add(blue, mul(mul(colour[2], f), mat[2]))
        coef = mul(mat[3], coef)
        along = dot(direction, n)
        m = add(along, along)
        start, direction = hit, vsub(direction, scale(m, n))
        level += 1
        if not (coef > 0 and level <= 9):
            break
    return red, green, blue


def channel_byte(v):
    s = min(mul(255.0, v), 255.0) if not math.isnan(v) else v
    if not s >= -2147483648.0:
        return 0
    return int(s) & 0xFF


def read_scene(text):
    words = text.split()
    width, height, m, s, l = (int(w) for w in words[:5])
    numbers = words[5:]
    pos = 0

    def floats(count):
        nonlocal pos
        values = [decimal_f32(w) for w in numbers[pos : pos + count]]
        pos += count
        return values

    materials = [tuple(floats(4)) for _ in range(m)]
    spheres = []
    for _ in range(s):
        cx, cy, cz, r = floats(4)
        spheres.append(((cx, cy, cz), r, int(numbers[pos])))
        pos += 1
    lights = []
    for _ in range(l):
        v = floats(6)
        lights.append((tuple(v[:3]), tuple(v[3:])))
    return width, height, (materials, spheres, lights)


def render(text):
    width, height, scene = read_scene(text)
    out = bytearray([0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0])
    out += bytes([width & 0xFF, width >> 8, height & 0xFF, height >> 8, 24, 0])
    for y in range(height):
        for x in range(width):
            red, green, blue = trace(scene, x, y)
            out += bytes([channel_byte(blue), channel_byte(green), channel_byte(red)])
    return bytes(out)


if __name__ == "__main__":
    with open(sys.argv[1]) as scene_file:
        print(hashlib.sha256(render(scene_file.read())).hexdigest())
