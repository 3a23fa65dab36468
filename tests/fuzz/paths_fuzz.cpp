// The command line split and the folders: the arguments hold no more bytes than the
// line, at least the program's, every file's folder is a prefix of its path that ends
// at its last separator whatever byte stands before it, and every link's folder one
// that ends at its last separator outside a double-byte pair.
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "paths.h"
#include "posix.h"

namespace {

// One past the last separator (outside a double-byte pair when pairs are read), or 0.
std::size_t PrefixLength(const std::string& path, const char* separators, bool pairs) {
    std::size_t end = 0;
    bool second = false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const bool isSecond = second && EndsPair(path[i]);
        second = pairs && !isSecond && IsLeadByte(path[i]);
        if (!isSecond && std::strchr(separators, path[i]) != nullptr) end = i + 1;
    }
    return end;
}

void CheckFolder(const char* arg, const char* separators) {
    const std::string path(arg);
    Require(FolderOf(arg, separators) == path.substr(0, PrefixLength(path, separators, false)),
            "the folder ends at the last separator");
}

void CheckLinkFolder(const char* link) {
    const std::string path(link);
    Require(DirPrefix(link, kLinkSeparators, ModelLeadBytes()) ==
                path.substr(0, PrefixLength(path, kLinkSeparators, true)),
            "the link's folder ends at the last separator outside a pair");
}

void CheckArgList(const ArgList& args, const std::string& line) {
    Require(!args.empty(), "argument 0 is there");
    std::size_t bytes = 0;
    for (const std::string& arg : args) bytes += arg.size();
    Require(bytes <= std::strlen(line.c_str()), "the arguments hold no more bytes than the line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SameOpenFiles openFiles;
    const std::string line = StartRun(data, size);
    SetCommandLine(line);
    const ArgList args = SplitCommandLine();
    CheckArgList(args, line);
    for (const std::string& arg : args) {
        CheckFolder(arg.c_str(), kPathSeparators);
        CheckFolder(arg.c_str(), kNativeSeparators);
    }
    CheckLinkFolder(line.c_str());
    return 0;
}
