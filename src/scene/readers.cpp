/*
 * Parses scene records from text, through a stream or a numberScan; both forms must take the
 * fields in the same order, because that order is the file's layout.
 */
#include "scene/readers.h"

std::istream& operator>>(std::istream& in, point& p) { return in >> p.x >> p.y >> p.z; }

std::istream& operator>>(std::istream& in, vecteur& v) { return in >> v.x >> v.y >> v.z; }

std::istream& operator>>(std::istream& in, material& m) { return in >> m.red >> m.green >> m.blue >> m.reflection; }

std::istream& operator>>(std::istream& in, sphere& s) { return in >> s.center >> s.radius >> s.materialIndex; }

std::istream& operator>>(std::istream& in, light& l) { return in >> l.pos >> l.red >> l.green >> l.blue; }

// No check is needed between calls, as each returns at once when in.failed is set.
void scan(numberScan& in, point& p) {
    scan(in, p.x);
    scan(in, p.y);
    scan(in, p.z);
}

void scan(numberScan& in, material& m) {
    scan(in, m.red);
    scan(in, m.green);
    scan(in, m.blue);
    scan(in, m.reflection);
}

void scan(numberScan& in, sphere& s) {
    scan(in, s.center);
    scan(in, s.radius);
    // The int overload stops at a decimal point: 2.7 stores 2 and leaves .7 for the next read.
    scan(in, s.materialIndex);
}

void scan(numberScan& in, light& l) {
    scan(in, l.pos);
    scan(in, l.red);
    scan(in, l.green);
    scan(in, l.blue);
}
