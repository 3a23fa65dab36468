#include "paths.h"

#include <cstring>
#include <string>

#include "codepage.h"
#include "names.h"
#include "syscalls.h"
#include "win32.h"

namespace {

// Every blank outside quotes ends an argument; quotes switch quoting and are never
// kept; both bytes of a double-byte character are kept as they are.
ArgList SplitLine() {
    const std::string line = CommandLineText();
    const LeadBytes names = NameLeadBytes();  // the command line holds names
    PairToggle pairs(names);
    ArgList out(1);
    bool quoting = false;
    for (const char ch : line) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (pairs.InPair(c)) {
            // both bytes of a double-byte character are stored as they are
        } else if (c == '"') {
            quoting = !quoting;
            continue;
        } else if (!quoting && c == ' ') {
            out.emplace_back();
            continue;
        }
        out.back() += ch;
    }
    return out;
}

#ifdef _WIN32
// The last part of a path, its name (names on Windows are UTF-8: no byte of a
// character from 0x80 on is a separator).
const char* NamePart(const char* path) {
    const char* name = path;
    for (const char* at = path; *at != 0; ++at)
        if (*at == '\\' || *at == '/') name = at + 1;
    return name;
}
#endif

}  // namespace

ArgList SplitCommandLine() {
    int count = 0;
    char** given = GetArgumentVector(&count);
    if (given == nullptr) return SplitLine();
    ArgList args(given, given + count);
    if (args.empty()) args.emplace_back();  // no program name: an empty one
    return args;
}

bool IdentifyFile(const char* path, FileIdentity* identity) {
    const HANDLE file = Sys().open(path, Access::Read);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool known = Sys().identify(file, identity);
    Sys().close(file);
    return known;
}

int FindRealName(std::string* out, const char* path) {
    out->clear();
    FoundFile found;
    HANDLE search = Sys().find(path, &found);
    if (search == INVALID_HANDLE_VALUE) return -1;
    if (found.attributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (!Sys().findNext(search, &found)) {
            Sys().findClose(search);
            return -1;
        }
        if (found.attributes & FILE_ATTRIBUTE_DIRECTORY) {
            Sys().findClose(search);
            return -2;
        }
    }
    Sys().findClose(search);
    *out = found.name;
    return 0;
}

bool FindNamedFile(std::string* storedName, const char* path) {
    storedName->clear();
#ifdef _WIN32
    // Windows' search would take these for wildcards; no Windows name holds them.
    if (std::strpbrk(NamePart(path), "*?<>\"") != nullptr) return false;
#endif
    // The look-up of attributes takes the path as a name, never as a pattern, and
    // compares its letters as an open does.
    const DWORD attributes = Sys().attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
    return FindRealName(storedName, path) == 0;
}

std::string FolderOf(const char* path, const char* separators) { return DirPrefix(path, separators, LeadBytes{}); }

std::string DirPrefix(const char* link, const char* separators, const LeadBytes& lead) {
    std::size_t end = 0;  // one past the last separator
    PairToggle pairs(lead);
    for (std::size_t i = 0; link[i] != 0; ++i) {
        const unsigned char b = static_cast<unsigned char>(link[i]);
        if (!pairs.InPair(b) && std::strchr(separators, b) != nullptr) end = i + 1;
    }
    return std::string(link, end);
}
