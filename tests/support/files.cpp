#include "files.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

ScratchDir::ScratchDir() {
    char pattern[] = "/tmp/tovarine-test-XXXXXX";
    path_ = mkdtemp(pattern);
}

ScratchDir::~ScratchDir() {
    const std::string cmd = "chmod -R u+w '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
    (void)std::system(cmd.c_str());
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool FileExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

StdoutCapture::StdoutCapture() {
    std::fflush(stdout);
    char pattern[] = "/tmp/tovarine-stdout-XXXXXX";
    int fd = mkstemp(pattern);
    file_ = pattern;
    saved_ = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    close(fd);
}

std::string StdoutCapture::Take() {
    std::fflush(stdout);
    std::string all = ReadFile(file_);
    std::string fresh = all.substr(taken_);
    taken_ = all.size();
    return fresh;
}

StdoutCapture::~StdoutCapture() {
    // What was not taken (a failing assertion's report among it) goes to stderr.
    const std::string rest = Take();
    (void)!write(STDERR_FILENO, rest.data(), rest.size());
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    unlink(file_.c_str());
}
