/*
 * Runs a program as a child process and reports how it ended, what it printed and its peak memory.
 * runProgram builds the command line and passes it to runCommand, which prepares the argument and
 * environment arrays, forks, and has the child set up its streams, user, directory and memory
 * limit before exec. The parent waits, then reads both streams back from a temporary directory
 * that goes away on return. A setup step or exec that fails in the child shows as exit status 127;
 * a failed fork or wait leaves status at -1.
 */
#include "run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

tempDir::tempDir() {
    // mkdtemp overwrites the X's in place, so after the call this string is the directory's real
    // name.
    std::string pattern = std::filesystem::temp_directory_path().string() + "/raytrace-e2e-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path = pattern;
}

tempDir::~tempDir() {
    std::error_code ignored;
    // Permissions may have been taken away by a test; give them back first.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path, ignored);
}

namespace {

// The test's own environment with `changes` set, each "NAME=value"
// replacing any NAME there was.
std::vector<std::string> changedEnvironment(std::vector<std::string> const& changes) {
    auto const nameOf = [](std::string const& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string const entry = *e;
        // Whole names are compared: a change "A=1" drops "A=2" but keeps "AB=2".
        bool const changed = std::any_of(changes.begin(), changes.end(),
                                         [&](std::string const& c) { return nameOf(c) == nameOf(entry); });
        if (!changed) {
            entries.push_back(entry);
        }
    }
    entries.insert(entries.end(), changes.begin(), changes.end());
    return entries;
}

}  // namespace

runResult runCommand(std::string const& dir, std::vector<std::string> command, uid_t user, std::uint64_t addressSpace,
                     std::vector<std::string> const& environment) {
    tempDir capture;  // the caller's own, so the program can't touch what it captures
    std::string const out = capture.file("out");
    std::string const err = capture.file("err");
    std::vector<char*> argv;
    for (std::string& word : command) {
        // These pointers reach into `command`, which must stay unchanged until the exec.
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // Made before the fork, so that the child only points to it.
    std::vector<std::string> entries = changedEnvironment(environment);
    std::vector<char*> envp;
    for (std::string& entry : entries) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    pid_t const pid = fork();
    if (pid == 0) {
        int const in = open("/dev/null", O_RDONLY);
        // Opened before the change of user: mkdtemp makes the directory for its owner alone, so
        // another user could not open files there.
        int const o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int const e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) {
            _exit(127);
        }
        // setuid comes last because it gives up the privilege the two calls before it need.
        if (user != keepUser && (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0)) {
            _exit(127);
        }
        if (chdir(dir.c_str()) != 0) {
            _exit(127);
        }
        rlimit const limit{addressSpace, addressSpace};
        if (addressSpace != 0 && setrlimit(RLIMIT_AS, &limit) != 0) {
            _exit(127);
        }
        // Set before execvp, which looks a name without a slash up in the PATH of this
        // environment.
        environ = envp.data();
        execvp(argv[0], argv.data());
        // Reached only when exec fails; _exit skips the exit handlers and buffered output copied
        // from the parent.
        _exit(127);
    }
    runResult result;
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this child alone, not of earlier ones.
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        result.peakKilobytes = usage.ru_maxrss;
        if (WIFEXITED(status)) {
            result.status = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            result.signal = WTERMSIG(status);
        }
    }
    result.out = readFile(out);
    result.err = readFile(err);
    return result;
}

runResult runProgram(std::string const& dir, std::vector<std::string> const& args, std::string const& program,
                     std::vector<std::string> const& environment) {
    std::vector<std::string> command{program};
    command.insert(command.end(), args.begin(), args.end());
    return runCommand(dir, command, keepUser, 0, environment);
}

// A file that can't be opened reads as "", the same as an empty one.
std::string readFile(std::string const& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(std::string const& name, std::string const& text) { std::ofstream(name, std::ios::binary) << text; }

// The link itself is looked at, so a dangling symbolic link counts as existing; a failed lookup
// gives false.
bool exists(std::string const& name) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(name, ignored));
}
