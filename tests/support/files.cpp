#include "files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// A name in the system's folder for temporary files that nothing uses yet.
std::string FreshPath(const std::string& stem) {
    static std::mt19937_64 random{std::random_device{}()};
    for (;;) {
        const fs::path p = fs::temp_directory_path() / (stem + std::to_string(random() % 1000000000));
        if (!fs::exists(p)) return p.generic_string();
    }
}

}  // namespace

ScratchDir::ScratchDir() {
    do path_ = FreshPath("tovarine-test-");
    while (!fs::create_directory(path_));
}

// Tests may leave read-only files and folders behind; they go all the same.
ScratchDir::~ScratchDir() {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(path_, ec))
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ec);
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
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
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

StdoutCapture::StdoutCapture() : file_(FreshPath("tovarine-stdout-")) {
    std::fflush(stdout);
    saved_ = dup(fileno(stdout));
    std::FILE* capture = std::fopen(file_.c_str(), "wb");
    dup2(fileno(capture), fileno(stdout));
    std::fclose(capture);
}

std::string StdoutCapture::Take() {
    std::fflush(stdout);
    const std::string all = ReadFile(file_);
    const std::string since = all.substr(std::min(taken_, all.size()));
    taken_ = all.size();
    return since;
}

StdoutCapture::~StdoutCapture() {
    std::fflush(stdout);
    dup2(saved_, fileno(stdout));
    close(saved_);
    std::remove(file_.c_str());
}
