#pragma once

#include <string>

// The SHA-256 of the bytes, as 64 lower-case hexadecimal digits. Computed in
// the test process, so it holds under an emulator too.
std::string sha256Hex(std::string const& bytes);
