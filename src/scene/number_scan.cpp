#include "scene/number_scan.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

using traits = std::streambuf::traits_type;

bool isSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool isDigit(int c) { return c >= '0' && c <= '9'; }

// What the stream's sentry does: skip whitespace; the end of input fails.
bool startNumber(numberScan& in) {
    if (in.failed) {
        return false;
    }
    int c = in.buf->sgetc();
    while (c != traits::eof() && isSpace(c)) {
        c = in.buf->snextc();
    }
    if (c == traits::eof()) {
        in.failed = true;
        return false;
    }
    return true;
}

// The next character, or eof; the number ends at eof either way, and the
// stream would then be at its end, so nothing more is read.
int next(numberScan& in) {
    int const c = in.buf->snextc();
    if (c == traits::eof()) {
        in.failed = true;
    }
    return c;
}

}  // namespace

void scan(numberScan& in, int& value) {
    if (!startNumber(in)) {
        return;
    }
    int c = in.buf->sgetc();
    bool const negative = c == '-';
    if (c == '-' || c == '+') {
        c = next(in);
    }
    // Accumulated as the stream does, in the unsigned type of a long, then
    // narrowed to int.
    std::uint64_t const limit = negative ? std::uint64_t{1} << 63 : std::uint64_t{INT64_MAX};
    std::uint64_t result = 0;
    bool anyDigit = false;
    bool overflow = false;
    while (c != traits::eof() && isDigit(c)) {
        auto const digit = static_cast<std::uint64_t>(c - '0');
        anyDigit = true;
        if (result > limit / 10) {
            overflow = true;
        } else {
            result *= 10;
            overflow = overflow || result > limit - digit;
            result += digit;
        }
        c = next(in);
    }
    if (!anyDigit) {
        value = 0;
        in.failed = true;
        return;
    }
    std::int64_t wide = 0;
    if (overflow) {
        wide = negative ? INT64_MIN : INT64_MAX;
    } else if (negative) {
        wide = result == (std::uint64_t{1} << 63) ? INT64_MIN : -static_cast<std::int64_t>(result);
    } else {
        wide = static_cast<std::int64_t>(result);
    }
    if (overflow || wide < INT_MIN || wide > INT_MAX) {
        in.failed = true;
    }
    value = wide < INT_MIN ? INT_MIN : wide > INT_MAX ? INT_MAX : static_cast<int>(wide);
}

void scan(numberScan& in, float& value) {
    if (!startNumber(in)) {
        return;
    }
    // Take the characters the stream takes: a sign, digits with at most one
    // decimal point, then after a digit one exponent letter with an optional
    // sign and digits.
    std::string& text = in.text;
    text.clear();
    int c = in.buf->sgetc();
    if (c == '-' || c == '+') {
        text += static_cast<char>(c);
        c = next(in);
    }
    bool mantissaDigit = false;
    bool point = false;
    bool exponent = false;
    bool exponentDigit = false;
    while (c != traits::eof()) {
        if (isDigit(c)) {
            text += static_cast<char>(c);
            (exponent ? exponentDigit : mantissaDigit) = true;
        } else if (c == '.' && !point && !exponent) {
            text += '.';
            point = true;
        } else if ((c == 'e' || c == 'E') && !exponent && mantissaDigit) {
            text += 'e';
            exponent = true;
            c = next(in);
            if (c == '-' || c == '+') {
                text += static_cast<char>(c);
            } else {
                continue;
            }
        } else {
            break;
        }
        c = next(in);
    }
    // Unless the whole text is a number, the stream stores 0 and fails.
    if (!mantissaDigit || (exponent && !exponentDigit)) {
        value = 0.0f;
        in.failed = true;
        return;
    }
    char const* first = text.data();
    char const* const last = text.data() + text.size();
    if (*first == '+') {
        ++first;
    }
    float parsed = 0.0f;
    auto const [end, error] = std::from_chars(first, last, parsed);
    if (error == std::errc() && end == last) {
        value = parsed;
        return;
    }
    // Out of range: the C conversion the stream uses tells overflow, which
    // stores the largest finite value and fails, from underflow, which stores
    // the rounded tiny value.
    parsed = std::strtof(text.c_str(), nullptr);
    if (parsed == std::numeric_limits<float>::infinity() || parsed == -std::numeric_limits<float>::infinity()) {
        value = parsed > 0.0f ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
        in.failed = true;
        return;
    }
    value = parsed;
}
