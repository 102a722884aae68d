#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// Whether the tests and the programs are built with AddressSanitizer: its
// programs reserve more address space than a small limit allows and do not
// run under qemu-user.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addressSanitizer = true;
#else
constexpr bool addressSanitizer = false;
#endif
#else
constexpr bool addressSanitizer = false;
#endif

// A fresh temporary directory, removed with everything in it at the end.
struct tempDir {
    std::string path;
    tempDir();
    ~tempDir();
    tempDir(tempDir const&) = delete;
    tempDir& operator=(tempDir const&) = delete;
    std::string file(std::string const& name) const { return path + "/" + name; }
};

struct runResult {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    int signal = 0;   // the signal that ended it, or 0
    std::string out;
    std::string err;
    long peakKilobytes = 0;  // the most memory it held at once
};

constexpr uid_t keepUser = static_cast<uid_t>(-1);

// Runs `command`, a program and its arguments, in `dir` with no standard
// input, as `user` when one is given, with its address space limited to
// addressSpace bytes when that is not 0, and with the test's environment
// changed by `environment`: each "NAME=value" sets NAME.
runResult runCommand(std::string const& dir, std::vector<std::string> command, uid_t user = keepUser,
                     std::uint64_t addressSpace = 0, std::vector<std::string> const& environment = {});

// Runs `program` in `dir` with the given arguments and no standard input.
runResult runProgram(std::string const& dir, std::vector<std::string> const& args = {},
                     std::string const& program = RAYTRACE_BINARY, std::vector<std::string> const& environment = {});

std::string readFile(std::string const& name);
void writeFile(std::string const& name, std::string const& text);
bool exists(std::string const& name);
