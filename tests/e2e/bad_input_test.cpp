// The bad-input catalogue: what a new user may hand the program from the
// shell, and what the program answers: its exit status, the one line on
// standard error or none, and an earlier "test.tga" kept whole wherever it
// refuses. The file-system cases are all here.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "scene/records.h"
#include "scene/scene_file.h"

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

// Refusals, as the process shows them: status 255, nothing on standard
// output, on standard error the one line "scene.txt: " and what the scene
// reader reports for the file (whose wording the scene reader's own tests
// check, for every refusal), and no "test.tga" created or changed. A few
// rows, one of each kind.
struct refusal {
    char const* name;
    std::string scene;
};

void PrintTo(refusal const& c, std::ostream* os) { *os << c.name; }

refusal const refusals[] = {
    {"FileEndsAmongTheFive", "4 3 2 2"},
    {"WordAmongTheFive", "320 240 two 1 1\n"},
    {"NegativeCount", "4 3 -1 2 1\n"},
    {"WidthAboveTheHeader", "65536 3 0 0 0\n"},
    // 40 GiB and 120 GiB of records: more than a quarter of any machine
    // this runs on, refused before anything is allocated.
    {"SpheresBeyondTheMemory", "4 3 1 2147483647 0\n1 1 1 0\n1 1 0 1 0\n"},
    {"EverythingBeyondTheMemory", "4 3 2147483647 2147483647 2147483647\n"},
    {"MaterialIndexOutOfRange", join(replaced(22, "2"))},
};

// What the program must print for the scene: the reader's report, after
// the file name.
std::string expectedLine(tempDir const& dir) {
    std::string name = dir.file("scene.txt");
    scene s;
    std::string problem;
    EXPECT_TRUE(init(name.data(), s, problem));
    EXPECT_NE(problem, "");
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
    return "scene.txt: " + problem + "\n";
}

class Refusal : public testing::TestWithParam<refusal> {};

TEST_P(Refusal, OneLineAndNoImageTouched) {
    for (bool withEarlier : {false, true}) {
        SCOPED_TRACE(withEarlier ? "with an earlier test.tga" : "without test.tga");
        tempDir dir;
        writeFile(dir.file("scene.txt"), GetParam().scene);
        if (withEarlier) {
            writeFile(dir.file("test.tga"), earlier);
        }
        runResult const r = runProgram(dir.path);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("scene.txt: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err, expectedLine(dir));
        if (withEarlier) {
            EXPECT_EQ(readFile(dir.file("test.tga")), earlier);
        } else {
            EXPECT_FALSE(exists(dir.file("test.tga")));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, Refusal, testing::ValuesIn(refusals),
                         [](auto const& info) { return std::string(info.param.name); });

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
        expectSameImage(join(replaced(4, token)), join(expected));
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

// 200 x 200: 120018 bytes, more than one chunk of the writer, so a full disk
// shows in a chunk written before the close.
std::string const largerThanAChunk = [] {
    std::vector<std::string> numbers = referenceNumbers;
    numbers[0] = "200";
    numbers[1] = "200";
    return join(numbers);
}();

// 400 x 300, every pixel lit: 360018 bytes, five chunks and more still to
// come when the first one fails on a full disk.
std::string const manyChunksLit = "400 300 1 1 1\n0.5 0.5 0.5 0\n200 150 0 1000 0\n200 150 -2000 1 1 1\n";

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
    {"LargeImageOnAFullDisk",
     [](tempDir const& d) {
         writeFile(d.file("scene.txt"), largerThanAChunk);
         ASSERT_EQ(symlink("/dev/full", d.file("test.tga").c_str()), 0);
     },
     false, 255, "test.tga: cannot write the image: No space left on device\n", fileCase::written},
    {"ManyChunksLeftOnAFullDisk",
     [](tempDir const& d) {
         writeFile(d.file("scene.txt"), manyChunksLit);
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
