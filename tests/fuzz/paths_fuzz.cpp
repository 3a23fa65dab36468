// The command line split and the directory prefix: the argument table stays inside
// its text, holds 1 to 1024 arguments back to back, and every directory prefix is a
// prefix of its path that ends at its last separator outside a double-byte pair.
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
    const char* text = args.text;
    Require(args.count >= 1 && args.count <= kMaxArgs, "1 to 1024 arguments");
    Require(args.arg[0] == text, "argument 0 starts the text");
    for (int i = 0; i < args.count; ++i)
        Require(args.arg[i + 1] == args.arg[i] + std::strlen(args.arg[i]) + 1,
                "arguments stand back to back");
    const std::size_t used = static_cast<std::size_t>(args.arg[args.count] - text);
    Require(used <= std::strlen(line.c_str()) + 1 && used < sizeof args.text,
            "the arguments hold no more bytes than the line");
    Require(*args.arg[args.count] == 0, "the table ends with an empty string");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SameOpenFiles openFiles;
    const std::string line = StartRun(data, size);
    SetCommandLine(line);
    static ArgList args;  // as the driver's run holds it, off the stack
    SplitCommandLine(args);
    CheckArgList(args, line);
    for (int i = 0; i < args.count; ++i) {
        CheckPrefix(args.arg[i], kLinkSeparators);
        CheckPrefix(args.arg[i], kNativeSeparators);
    }
    CheckPrefix(line.c_str(), kLinkSeparators);
    return 0;
}
