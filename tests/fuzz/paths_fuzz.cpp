// The command line split and the directory prefix: the arguments hold no more bytes
// than the line, at least the program's, and every directory prefix is a prefix of
// its path that ends at its last separator outside a double-byte pair.
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "paths.h"
#include "posix.h"

namespace {

// One past the last separator outside a double-byte pair, or 0.
std::size_t PrefixLength(const std::string& path, const char* separators) {
    std::size_t end = 0;
    bool second = false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const bool isSecond = second && EndsPair(path[i]);
        second = !isSecond && IsLeadByte(path[i]);
        if (!isSecond && std::strchr(separators, path[i]) != nullptr) end = i + 1;
    }
    return end;
}

void CheckPrefix(const char* arg, const char* separators) {
    const std::string path(arg);
    Require(DirPrefix(arg, separators) == path.substr(0, PrefixLength(path, separators)),
            "the prefix ends at the last separator");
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
        CheckPrefix(arg.c_str(), kLinkSeparators);
        CheckPrefix(arg.c_str(), kNativeSeparators);
    }
    CheckPrefix(line.c_str(), kLinkSeparators);
    return 0;
}
