#pragma once

#include <streambuf>
#include <string>

// Reads ints and floats from a stream buffer exactly as formatted stream
// extraction does in the classic locale: whitespace skipped, the same
// characters taken, the same value stored on success and on failure, and no
// read at all once one has failed. It skips the per-call overhead of the
// stream, which dominates the loading of large scenes.
struct numberScan {
    std::streambuf* buf = nullptr;
    bool failed = false;  // a read failed or the input ended: nothing more is read
    std::string text;     // the characters of the current number
};

void scan(numberScan& in, int& value);
void scan(numberScan& in, float& value);
