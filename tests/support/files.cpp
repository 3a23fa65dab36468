/*
 * Gives tests a scratch folder, whole-file reads and writes, and a capture of standard output. The
 * file helpers turn each name into a path through Native, and FreshPath only proposes a name,
 * leaving its caller to create the file or folder. The scratch folder and the capture file are
 * deleted by their owners' destructors.
 */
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

// The tools' names are UTF-8 on Windows and bytes on Linux: so are the tests'.
#ifdef _WIN32
fs::path Native(const std::string& name) {
    return fs::path(std::u8string(name.begin(), name.end()));
}
std::string Named(const fs::path& p) {
    const std::u8string name = p.generic_u8string();
    return std::string(name.begin(), name.end());
}
#else
fs::path Native(const std::string& name) { return fs::path(name); }
std::string Named(const fs::path& p) { return p.generic_string(); }
#endif

// A name in the system's folder for temporary files that nothing uses yet.
std::string FreshPath(const std::string& stem) {
    static std::mt19937_64 random{std::random_device{}()};
    for (;;) {
        const fs::path p = fs::temp_directory_path() / (stem + std::to_string(random() % 1000000000));
        if (!fs::exists(p)) return Named(p);
    }
}

}  // namespace

ScratchDir::ScratchDir() {
    // create_directory returns false if the folder already exists, so a name taken since FreshPath
    // looked leads to another draw.
    do path_ = FreshPath("tovarine-test-");
    while (!fs::create_directory(Native(path_)));
}

// Tests may leave read-only files and folders behind; they go all the same.
ScratchDir::~ScratchDir() {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(Native(path_), ec))
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ec);
    // The loop above visits only what is inside; the folder itself must be writable too before its
    // entries can go.
    fs::permissions(Native(path_), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(Native(path_), ec);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(Native(path), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(Native(path), std::ios::binary) << bytes;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as existing.
    return fs::exists(fs::symlink_status(Native(path), ec));
}

void MakeDirectory(const std::string& path) { fs::create_directory(Native(path)); }

StdoutCapture::StdoutCapture() : file_(FreshPath("tovarine-stdout-")) {
    // Text still buffered from before must reach the old output, not the capture.
    std::fflush(stdout);
    saved_ = dup(fileno(stdout));
    std::FILE* capture = std::fopen(file_.c_str(), "wb");
    dup2(fileno(capture), fileno(stdout));
    // Standard output keeps its own descriptor to the file after dup2, so this close does not end
    // the capture.
    std::fclose(capture);
}

std::string StdoutCapture::Take() {
    std::fflush(stdout);
    const std::string all = ReadFile(file_);
    // With 5 bytes taken and 8 in the file, this returns the last 3.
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
