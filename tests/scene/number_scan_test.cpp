/*
 * Checks the scanner against the standard stream extraction it has to match: expectSameReads runs
 * one sequence of int and float reads through both, each over its own copy of the text, and
 * compares values, states and leftover characters. Expected results are not written down; they
 * come from the standard library at run time. Reads in a sequence share one stream state, so an
 * early failure also tests what the later reads do. Three tests supply the text: hand-picked
 * tokens, random strings and printed floats.
 */
#include "scene/number_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>

#include "scenes/random.h"

namespace {

// What one read stored, and whether the stream could go on.
struct outcome {
    // Raw bits, so int and float results share one type and -0.0 differs from 0.0.
    std::uint32_t bits;
    bool good;
    bool operator==(outcome const& o) const { return bits == o.bits && good == o.good; }
};

std::uint32_t bitsOf(int v) { return static_cast<std::uint32_t>(v); }

std::uint32_t bitsOf(float v) {
    std::uint32_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

std::string rest(std::streambuf* buf) { return {std::istreambuf_iterator<char>(buf), {}}; }

// Reads `kinds` ('i' int, 'f' float) from `text` with stream extraction and
// with the scanner; every stored value, every state and the unread rest
// must agree.
void expectSameReads(std::string const& text, std::string const& kinds) {
    std::istringstream stream(text);
    std::istringstream scanned(text);
    numberScan scanner{scanned.rdbuf(), false, {}};
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        outcome a{};
        outcome b{};
        if (kinds[k] == 'i') {
            int x = 12345;  // a failed read must leave or store the same value
            int y = 12345;
            stream >> x;
            scan(scanner, y);
            // good() is false at the end of the text as well as after a bad number: "7" stores 7
            // and still gives false, so scanner.failed must be set there too.
            a = {bitsOf(x), stream.good()};
            b = {bitsOf(y), !scanner.failed};
        } else {
            // Set anew for each read, so a read after a failure shows whether it left the variable
            // alone.
            float x = -7.5f;
            float y = -7.5f;
            stream >> x;
            scan(scanner, y);
            a = {bitsOf(x), stream.good()};
            b = {bitsOf(y), !scanner.failed};
        }
        ASSERT_TRUE(a == b) << "text \"" << text << "\" kinds " << kinds << " read " << k << ": stream " << std::hex
                            << a.bits << (a.good ? " good" : " failed") << ", scanner " << b.bits
                            << (b.good ? " good" : " failed");
    }
    stream.clear();
    ASSERT_EQ(rest(stream.rdbuf()), rest(scanned.rdbuf())) << "text \"" << text << "\" kinds " << kinds;
}

TEST(NumberScan, AgreesWithStreamExtractionOnAwkwardTokens) {
    // Neighbours such as 2147483647 and 2147483648 sit on both sides of a limit. The \xc2\xa0
    // token is split in two literals because the hex escape would otherwise take the 1 as a
    // further digit.
    char const* const tokens[] = {
        "",
        " ",
        "-",
        "+",
        "--1",
        "+-1",
        ".",
        "-.",
        "+.",
        ".5",
        "-.5",
        "5.",
        "1.5.5",
        "e5",
        ".e5",
        "1e",
        "1E",
        "1e+",
        "1e-",
        "1e+-5",
        "1e5e5",
        "1.e3",
        "00012",
        "-0",
        "-0.0",
        "0x10",
        "0X1p3",
        "inf",
        "-inf",
        "nan",
        "infinity",
        "1,000",
        "1e39",
        "-1e39",
        "1e-39",
        "1e-46",
        "1e-50",
        "3.4028235e38",
        "3.4028236e38",
        "3.40282357e38",
        "3.4028236e38x",
        "16777217",
        "16777217.000000000001",
        "0.1000000000000000055511151231257827",
        "2147483647",
        "2147483648",
        "-2147483648",
        "-2147483649",
        "9223372036854775807",
        "9223372036854775808",
        "-9223372036854775808",
        "-9223372036854775809",
        "99999999999999999999999",
        "000000000000000000000000000000000000000001",
        "1e-0000000000000000000000000000000000000000000001",
        "1e99999999999999999999",
        "1\r\n",
        "1\t",
        "\v\f 7",
        "\xc2\xa0"
        "1",
        "12abc",
        "7-3",
        "4e3.5",
    };
    for (char const* token : tokens) {
        for (char const* kinds : {"i", "f", "ii", "if", "fi", "ff", "fif"}) {
            // With " 9" added the token ends at a space and a second read may find a number; alone
            // it runs into the end of the text.
            expectSameReads(std::string(token) + " 9", kinds);
            expectSameReads(token, kinds);
        }
    }
}

TEST(NumberScan, AgreesWithStreamExtractionOnRandomText) {
    // Seeded, so a failure names text that can be replayed.
    splitmix random{20261222};
    char const alphabet[] = "0123456789012345678901234567890123456789+-.eE \t\n\rx";
    for (int trial = 0; trial < 20000; ++trial) {
        std::string text;
        for (int n = below(random, 41); n > 0; --n) {
            // The - 1 keeps the terminating null out of the draw, leaving 50 characters, 40 of
            // them digits.
            text += alphabet[below(random, static_cast<int>(sizeof alphabet) - 1)];
        }
        std::string kinds;
        for (int n = 0; n < 6; ++n) {
            kinds += oneIn(random, 2) ? 'f' : 'i';
        }
        expectSameReads(text, kinds);
        // A fatal assertion returns from expectSameReads alone, so the loop has to stop itself.
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST(NumberScan, AgreesOnNearlyEveryFloatPrinted) {
    // Shortest and longer printed forms of random bit patterns, including
    // subnormals, and values just off the halfway points.
    splitmix random{7};
    for (int trial = 0; trial < 20000; ++trial) {
        auto const bits = static_cast<std::uint32_t>(next(random));
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        char text[64];
        // The precision cycles through 6 to 17 digits. Nine tell any two floats apart, so shorter
        // forms may round to a neighbour.
        std::snprintf(text, sizeof text, "%.*g", 6 + trial % 12, static_cast<double>(value));
        expectSameReads(text, "f");
        if (HasFatalFailure()) {
            return;
        }
    }
}

}  // namespace
