// The bad-input catalogue: what a new user may hand the program from the
// shell, and what the program answers: its exit status, the one line on
// standard error or none, and an earlier "test.tga" kept whole wherever it
// refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "refusal.h"
#include "run_program.h"

namespace {

std::string const earlier = "an earlier image that must keep its bytes";

// 4 x 3, two materials, two spheres and one light: the reference for the
// files below that must read the same, and the numbers that the zero-fill
// cases replace one by one. The light comes last, so a read that fails in a
// material or a sphere leaves it dark and the picture black, while a reader
// that went on past the bad token would light it; in the light's own fields
// the picture shows where the reading stopped.
std::vector<std::string> const referenceNumbers = {"4",   "3",   "2",      "2",   "1",            // size and counts
                                                   "1",   "0.5", "0.25",   "0.5",                 // material 0
                                                   "0.5", "1",   "0.75",   "0",                   // material 1
                                                   "1",   "1",   "-9990",  "1.5", "0",            // sphere 0
                                                   "3",   "1",   "-9980",  "1",   "1",            // sphere 1
                                                   "2",   "1.5", "-10060", "1",   "0.8", "0.6"};  // the light
constexpr std::size_t firstRecordNumber = 5;
constexpr std::size_t materialIndexNumbers[] = {17, 22};

std::string join(std::vector<std::string> const& numbers) {
    std::string text;
    for (std::string const& n : numbers) {
        text += n + "\n";
    }
    return text;
}

struct image {
    int status;
    std::string err;
    std::string bytes;
};

image render(std::string const& sceneText) {
    tempDir dir;
    writeFile(dir.file("scene.txt"), sceneText);
    runResult const r = runProgram(dir.path);
    EXPECT_EQ(r.out, "");
    return {r.status, r.err, readFile(dir.file("test.tga"))};
}

// Expects the two scene files to give the same image, and a whole one.
void expectSameImage(std::string const& variant, std::string const& equivalent) {
    image const a = render(variant);
    image const b = render(equivalent);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.err, "");
    EXPECT_EQ(a.bytes.size(), 18u + 3u * 4u * 3u);
    EXPECT_TRUE(a.bytes == b.bytes);
}

TEST(ReferenceScene, IsLitAndEveryRecordCounts) {
    // The picture must be lit, and black once the records are zero, or the
    // cases below could not tell a faulty reader from a correct one.
    std::vector<std::string> zeroed = referenceNumbers;
    for (std::size_t i = firstRecordNumber; i < zeroed.size(); ++i) {
        zeroed[i] = "0";
    }
    image const lit = render(join(referenceNumbers));
    image const dark = render(join(zeroed));
    ASSERT_EQ(lit.status, 0) << lit.err;
    ASSERT_EQ(dark.status, 0) << dark.err;
    EXPECT_EQ(dark.bytes, lit.bytes.substr(0, 18) + std::string(3 * 4 * 3, '\0'));
    EXPECT_NE(lit.bytes, dark.bytes);
}

// Layout that must not matter: whitespace of any kind, signs, leading zeros,
// the missing last line feed, numbers after the last light; and the int that
// stops at its digits, leaving the fraction to the float after it.
struct sameScene {
    char const* name;
    std::string variant;
    std::string equivalent;
};

void PrintTo(sameScene const& c, std::ostream* os) { *os << c.name; }

std::string withSeparator(std::string const& separator, std::string const& end) {
    std::string text;
    for (std::size_t i = 0; i < referenceNumbers.size(); ++i) {
        text += referenceNumbers[i] + (i + 1 < referenceNumbers.size() ? separator : end);
    }
    return text;
}

std::vector<std::string> replaced(std::size_t index, std::string const& number) {
    std::vector<std::string> numbers = referenceNumbers;
    numbers[index] = number;
    return numbers;
}

std::vector<sameScene> sameScenes() {
    std::string const reference = join(referenceNumbers);
    // Sphere 1 uses material 1, then ".5" is the light's x and every later
    // number moves up one field; the last is left unread.
    std::vector<std::string> const split = replaced(22, "1.5");
    std::vector<std::string> shifted = replaced(22, "1");
    shifted.insert(shifted.begin() + 23, "0.5");
    shifted.pop_back();
    return {
        {"CrLf", withSeparator("\r\n", "\r\n"), reference},
        {"Tabs", withSeparator("\t", "\n"), reference},
        {"OneLineNoTrailingNewline", withSeparator(" ", ""), reference},
        {"MixedWhitespace", withSeparator(" \t\r\n\v\f ", "  "), reference},
        {"NumbersAfterTheLastLight", reference + "1 2 3 words 0x10 nan\n", reference},
        {"SignsAndLeadingZeros", join(replaced(0, "+004")), reference},
        {"FloatsWithoutFractionOrWithExponent", join(replaced(25, "1.")), join(replaced(25, "0.01e2"))},
        {"FractionAfterAnIntIsTheNextFloat", join(split), join(shifted)},
    };
}

class SameImage : public testing::TestWithParam<sameScene> {};

TEST_P(SameImage, AsTheEquivalentFile) { expectSameImage(GetParam().variant, GetParam().equivalent); }

INSTANTIATE_TEST_SUITE_P(Layouts, SameImage, testing::ValuesIn(sameScenes()),
                         [](auto const& info) { return std::string(info.param.name); });

// A token that can't be read where a record field is expected: the stream
// fails there, and that field and everything after it keep the zero fill.
// The standard float extraction takes no "nan", "inf" or hexadecimal: "nan"
// and "inf" store 0 and fail; "0x7" reads as 0 and the next read fails at the
// "x". A float too large stores the largest float, of its sign, and fails; one
// too small to be represented rounds and reading goes on.
struct fieldToken {
    char const* name;
    char const* token;
    bool floatOnly;      // int fields read these differently
    char const* stored;  // what the field then holds
    bool failsThere;     // whether every later field stays zero
};

void PrintTo(fieldToken const& c, std::ostream* os) { *os << c.name; }

fieldToken const fieldTokens[] = {
    {"Word", "abc", false, "0", true},
    {"Nan", "nan", false, "0", true},
    {"Inf", "inf", false, "0", true},
    {"MinusInf", "-inf", false, "0", true},
    {"Hex", "0x7", false, "0", true},
    {"Minus", "-", false, "0", true},
    {"ExponentWithoutDigits", "2e", true, "0", true},
    {"TooLargeForFloat", "1e39", true, "3.40282347e38", true},
    {"TooNegativeForFloat", "-1e39", true, "-3.40282347e38", true},
    {"TooSmallForFloat", "1e-50", true, "0", false},
};

bool isIntField(std::size_t index) { return index == materialIndexNumbers[0] || index == materialIndexNumbers[1]; }

class FieldToken : public testing::TestWithParam<fieldToken> {};

TEST_P(FieldToken, InEveryRecordFieldLeavesTheRestZero) {
    fieldToken const& c = GetParam();
    for (std::size_t k = firstRecordNumber; k < referenceNumbers.size(); ++k) {
        if (c.floatOnly && isIntField(k)) {
            continue;
        }
        SCOPED_TRACE("number " + std::to_string(k) + " is " + c.token);
        std::vector<std::string> expected = referenceNumbers;
        expected[k] = c.stored;
        for (std::size_t i = k + 1; c.failsThere && i < expected.size(); ++i) {
            expected[i] = "0";
        }
        expectSameImage(join(replaced(k, c.token)), join(expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Tokens, FieldToken, testing::ValuesIn(fieldTokens),
                         [](auto const& info) { return std::string(info.param.name); });

// Refusals: status 255, one line on standard error, nothing on standard
// output, and no "test.tga" created or changed.
char const* const leadingNames[] = {"the image width", "the image height", "the number of materials",
                                    "the number of spheres", "the number of lights"};

std::string leadingWith(std::size_t index, std::string const& token) {
    std::vector<std::string> numbers(referenceNumbers.begin(), referenceNumbers.begin() + 5);
    numbers[index] = token;
    return join(numbers) + join({referenceNumbers.begin() + 5, referenceNumbers.end()});
}

std::vector<refusal> refusals() {
    std::string const ends =
        "; it must start with five integers: width, height and the numbers of materials, spheres and lights\n";
    std::vector<refusal> cases = {
        {"Empty", "", "scene.txt: the file ends before the image width" + ends},
        {"WhitespaceOnly", " \r\n\t\r\n", "scene.txt: the file ends before the image width" + ends},
        {"FourNumbers", "4 3 2 2", "scene.txt: the file ends before the number of lights" + ends},
        {"NegativeMaterials", leadingWith(2, "-1"),
         "scene.txt: the number of materials is -1; it must be zero or more\n"},
        {"NegativeLights", leadingWith(4, "-2147483648"),
         "scene.txt: the number of lights is -2147483648; it must be zero or more\n"},
        {"WidthAboveTheHeader", leadingWith(0, "65536"), "scene.txt: the image width 65536 is outside 0..65535\n"},
        {"NegativeHeight", leadingWith(1, "-3"), "scene.txt: the image height -3 is outside 0..65535\n"},
        // 2^31 - 1 records of 20, 16 and 24 bytes: 40, 32 and 48 GiB, far more
        // than a quarter of any machine this runs on.
        {"AbsurdSpheresWithoutRecords", "4 3 1 2147483647 0\n",
         "scene.txt: cannot hold 1 materials, 2147483647 spheres and 0 lights: they need 40.0 GiB of memory, more "
         "than the ",
         true},
        {"AbsurdSpheresWithRecords", "4 3 1 2147483647 0\n1 1 1 0\n" + std::string(200, ' ') + "1 1 0 1 0\n1 2 0 1 0\n",
         "scene.txt: cannot hold 1 materials, 2147483647 spheres and 0 lights: they need 40.0 GiB of memory, more "
         "than the ",
         true},
        {"AbsurdEverything", "4 3 2147483647 2147483647 2147483647\n1 1 1 0\n",
         "scene.txt: cannot hold 2147483647 materials, 2147483647 spheres and 2147483647 lights: they need 120.0 GiB "
         "of memory, more than the ",
         true},
        {"MaterialIndexTooLargeForInt", join(replaced(17, "2147483648")),
         "scene.txt: sphere 0 uses material 2147483647, but the scene defines 2 materials\n"},
        {"MaterialIndexTooNegativeForInt", join(replaced(22, "-99999999999")),
         "scene.txt: sphere 1 uses material -2147483648, but the scene defines 2 materials\n"},
        {"MaterialIndexWithFraction", join(replaced(22, "2.5")),
         "scene.txt: sphere 1 uses material 2, but the scene defines 2 materials\n"},
    };
    // Every one of the five leading ints, each way it can be unreadable.
    struct leadingToken {
        char const* name;
        char const* token;
        char const* problem;  // after the field's name
    };
    leadingToken const tokens[] = {
        {"Word", "many", " must be an integer, found \"many\""},
        {"Nan", "nan", " must be an integer, found \"nan\""},
        {"Inf", "inf", " must be an integer, found \"inf\""},
        {"Fraction", "2.5", " must be an integer, found \"2.5\""},
        {"Exponent", "1e39", " must be an integer, found \"1e39\""},
        {"TooLargeForInt", "2147483648", " is out of range for an integer"},
        {"TooNegativeForInt", "-2147483649", " is out of range for an integer"},
        {"FarTooLargeForInt", "99999999999999999999999", " is out of range for an integer"},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        for (leadingToken const& t : tokens) {
            // The last of the five reads "2" of "2.5" and "1" of "1e39"; the
            // rest goes to the records (below).
            bool const splits = std::string(t.token).find_first_of(".e") != std::string::npos;
            if (i == 4 && splits) {
                continue;
            }
            cases.push_back({std::string(t.name) + "AsNumber" + std::to_string(i), leadingWith(i, t.token),
                             std::string("scene.txt: ") + leadingNames[i] + t.problem + "\n"});
        }
    }
    // Hexadecimal reads as 0 and leaves "x..." for the next int; the last of
    // the five then reads 0 lights, so that case renders (below).
    for (std::size_t i = 0; i < 4; ++i) {
        cases.push_back({"HexAsNumber" + std::to_string(i), leadingWith(i, "0x10"),
                         std::string("scene.txt: ") + leadingNames[i] + " must be an integer, found \"0x10\"\n"});
    }
    return cases;
}

class Refusal : public testing::TestWithParam<refusal> {};

TEST_P(Refusal, OneLineAndNoImageTouched) { expectRefusal(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Scenes, Refusal, testing::ValuesIn(refusals()),
                         [](auto const& info) { return info.param.name; });

// The last of the five ints stops at its digits too, and what follows is
// the first record field, which can't be read: every record stays zero.
TEST(LastLeadingInt, LeavesTheRestToTheRecords) {
    for (auto const& [token, lights] : {std::pair{"0x10", 0}, std::pair{"1e39", 1}}) {
        SCOPED_TRACE(token);
        std::vector<std::string> expected = referenceNumbers;
        expected[4] = std::to_string(lights);
        for (std::size_t i = firstRecordNumber; i < expected.size(); ++i) {
            expected[i] = "0";
        }
        expected.resize(expected.size() - 6 * static_cast<std::size_t>(1 - lights));
        expectSameImage(leadingWith(4, token), join(expected));
    }
}

// The file system around the program. Permissions mean nothing to root, so
// where a case rests on them the program runs as an unprivileged user when
// the tests run as root.
constexpr uid_t unprivileged = 65534;

bool asRoot() { return geteuid() == 0; }

// The command line of a copy of the program that the unprivileged user can
// reach wherever the build tree lies; under an emulator (a cross build) the
// emulator comes first.
std::vector<std::string> const& reachableProgram() {
    static std::vector<std::string> const command = [] {
        static tempDir home;
        chmod(home.path.c_str(), 0755);
        std::string const copy = home.file("raytrace");
        std::filesystem::copy_file(RAYTRACE_PROGRAM_FILE, copy);
        chmod(copy.c_str(), 0755);
        std::vector<std::string> words;
        std::istringstream emulator(RAYTRACE_EMULATOR);
        for (std::string word; emulator >> word;) {
            words.push_back(word);
        }
        words.push_back(copy);
        return words;
    }();
    return command;
}

// Runs the program in dir, as the unprivileged user when we are root.
runResult runUnprivileged(std::string const& dir) {
    if (!asRoot()) {
        return runProgram(dir);
    }
    return runCommand(dir, reachableProgram(), unprivileged);
}

struct fileCase {
    char const* name;
    std::function<void(tempDir const&)> arrange;
    bool unprivileged;
    int status;
    char const* err;
    // What "test.tga" is afterwards: the earlier bytes, no file, a directory.
    enum { keeps, absent, directory, written } image;
};

void PrintTo(fileCase const& c, std::ostream* os) { *os << c.name; }

std::string const smallScene = join(referenceNumbers);

fileCase const fileCases[] = {
    {"SceneMissing", [](tempDir const& d) { writeFile(d.file("test.tga"), earlier); }, false, 255, "", fileCase::keeps},
    {"SceneMissingNoImage", [](tempDir const&) {}, false, 255, "", fileCase::absent},
    {"SceneDanglingSymlink",
     [](tempDir const& d) {
         ASSERT_EQ(symlink("nowhere.txt", d.file("scene.txt").c_str()), 0);
         writeFile(d.file("test.tga"), earlier);
     },
     false, 255, "", fileCase::keeps},
    {"SceneIsADirectory",
     [](tempDir const& d) {
         ASSERT_EQ(mkdir(d.file("scene.txt").c_str(), 0755), 0);
         writeFile(d.file("test.tga"), earlier);
     },
     false, 255, "scene.txt: cannot read the file: Is a directory\n", fileCase::keeps},
    {"SceneUnreadable",
     [](tempDir const& d) {
         writeFile(d.file("scene.txt"), smallScene);
         chmod(d.file("scene.txt").c_str(), 0);
         writeFile(d.file("test.tga"), earlier);
         chmod(d.file("test.tga").c_str(), 0666);  // so only the program's restraint keeps it
         chmod(d.path.c_str(), 0777);
     },
     true, 255, "", fileCase::keeps},
    {"ImageIsADirectory",
     [](tempDir const& d) {
         writeFile(d.file("scene.txt"), smallScene);
         ASSERT_EQ(mkdir(d.file("test.tga").c_str(), 0755), 0);
     },
     false, 255, "", fileCase::directory},
    {"ImageOnAFullDisk",
     [](tempDir const& d) {
         writeFile(d.file("scene.txt"), smallScene);
         ASSERT_EQ(symlink("/dev/full", d.file("test.tga").c_str()), 0);
     },
     false, 255, "test.tga: cannot write the image: No space left on device\n", fileCase::written},
    {"ImageReadOnly",
     [](tempDir const& d) {
         writeFile(d.file("scene.txt"), smallScene);
         writeFile(d.file("test.tga"), earlier);
         chmod(d.file("test.tga").c_str(), 0444);
         chmod(d.path.c_str(), 0777);
     },
     true, 255, "", fileCase::keeps},
    {"DirectoryUnwritable",
     [](tempDir const& d) {
         writeFile(d.file("scene.txt"), smallScene);
         chmod(d.path.c_str(), 0555);
     },
     true, 255, "", fileCase::absent},
    {"DirectoryUnwritableImageWritable",  // the file itself is all that's needed
     [](tempDir const& d) {
         writeFile(d.file("scene.txt"), smallScene);
         writeFile(d.file("test.tga"), earlier);
         chmod(d.file("test.tga").c_str(), 0666);
         chmod(d.path.c_str(), 0555);
     },
     true, 0, "", fileCase::written},
};

class FileSystem : public testing::TestWithParam<fileCase> {};

TEST_P(FileSystem, StatusMessageAndImage) {
    fileCase const& c = GetParam();
    tempDir dir;
    c.arrange(dir);
    if (testing::Test::HasFatalFailure()) {
        return;
    }
    runResult const r = c.unprivileged ? runUnprivileged(dir.path) : runProgram(dir.path);
    chmod(dir.path.c_str(), 0755);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    std::string const image = dir.file("test.tga");
    switch (c.image) {
        case fileCase::keeps:
            EXPECT_EQ(readFile(image), earlier);
            break;
        case fileCase::absent:
            EXPECT_FALSE(exists(image));
            break;
        case fileCase::directory:
            EXPECT_TRUE(std::filesystem::is_directory(image));
            EXPECT_TRUE(std::filesystem::is_empty(image));
            break;
        case fileCase::written:
            if (!std::filesystem::is_symlink(image)) {
                EXPECT_EQ(readFile(image), render(smallScene).bytes);
            }
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FileSystem, testing::ValuesIn(fileCases),
                         [](auto const& info) { return std::string(info.param.name); });

}  // namespace
