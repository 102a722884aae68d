#include "run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

tempDir::tempDir() {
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

runResult runProgram(std::string const& dir, std::vector<std::string> const& args, std::string const& binary) {
    std::string const out = dir + "/../" + std::filesystem::path(dir).filename().string() + ".out";
    std::string const err = dir + "/../" + std::filesystem::path(dir).filename().string() + ".err";
    pid_t const pid = fork();
    if (pid == 0) {
        int const in = open("/dev/null", O_RDONLY);
        int const o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int const e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 ||
            chdir(dir.c_str()) != 0) {
            _exit(127);
        }
        std::vector<char*> argv;
        std::string program = binary;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string& a : copies) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    runResult result;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    }
    result.out = readFile(out);
    result.err = readFile(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return result;
}

std::string readFile(std::string const& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(std::string const& name, std::string const& text) { std::ofstream(name, std::ios::binary) << text; }

bool exists(std::string const& name) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(name, ignored));
}
