#pragma once

#include <ostream>
#include <string>

// A scene file the program must refuse, and the line it must print.
struct refusal {
    std::string name;
    std::string scene;
    std::string message;  // the whole stderr line, or its start when prefixOnly
    bool prefixOnly = false;
};

inline void PrintTo(refusal const& c, std::ostream* os) { *os << c.name; }

// Runs the program on the scene with and without an earlier "test.tga":
// status 255, nothing on standard output, the one line on standard error,
// and no "test.tga" created or changed.
void expectRefusal(refusal const& c);
