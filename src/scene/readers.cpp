#include "scene/readers.h"

std::istream& operator>>(std::istream& in, point& p) { return in >> p.x >> p.y >> p.z; }

std::istream& operator>>(std::istream& in, vecteur& v) { return in >> v.x >> v.y >> v.z; }

std::istream& operator>>(std::istream& in, material& m) { return in >> m.red >> m.green >> m.blue >> m.reflection; }

std::istream& operator>>(std::istream& in, sphere& s) { return in >> s.center >> s.radius >> s.materialIndex; }

std::istream& operator>>(std::istream& in, light& l) { return in >> l.pos >> l.red >> l.green >> l.blue; }
