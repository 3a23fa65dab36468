#include "paths.h"

#include <cstring>
#include <string>

#include "codepage.h"
#include "names.h"
#include "syscalls.h"
#include "win32.h"

namespace {

constexpr int kTakenBytes = 131070;      // bytes of the command line looked at
constexpr int kLastArgStart = 130812;    // a new argument keeps 260 bytes of room

// Takes each argument whole, byte for byte, within the limits of a split line: at most
// kMaxArgs, none started past kLastArgStart, and one that does not fit ends the list.
void TakeArguments(ArgList& out, int count, char* const* args) {
    int pos = 0;
    out.count = 0;
    for (int i = 0; i < count && out.count < kMaxArgs && (i == 0 || pos < kLastArgStart); ++i) {
        const int size = static_cast<int>(std::strlen(args[i])) + 1;
        if (pos + size >= kArgTextSize) break;
        std::memcpy(out.text + pos, args[i], static_cast<std::size_t>(size));
        out.arg[out.count++] = out.text + pos;
        pos += size;
    }
    if (out.count == 0) {  // a program name beyond all bounds: none
        out.text[pos++] = 0;
        out.arg[out.count++] = out.text;
    }
    out.text[pos] = 0;  // the table's last entry is an empty string
    out.arg[out.count] = out.text + pos;
}

void SplitLine(ArgList& out) {
    const std::string text = CommandLineText();
    const unsigned char* line = reinterpret_cast<const unsigned char*>(text.c_str());
    int pos = 0;
    bool quoting = false;
    const LeadBytes names = NameLeadBytes();  // the command line holds names
    PairToggle pairs(names);
    out.count = 1;
    out.arg[0] = out.text;
    for (int taken = 0; taken < kTakenBytes && line[taken] != 0; ++taken) {
        const unsigned char c = line[taken];
        if (pairs.InPair(c)) {
            // both bytes of a double-byte character are stored as they are
        } else if (c == '"') {
            quoting = !quoting;
            continue;
        } else if (!quoting && c == ' ') {
            if (out.count == kMaxArgs || pos >= kLastArgStart) break;
            out.text[pos++] = 0;
            out.arg[out.count++] = out.text + pos;
            continue;
        }
        out.text[pos++] = static_cast<char>(c);
    }
    out.text[pos++] = 0;
    out.text[pos] = 0;  // the table's last entry is an empty string
    out.arg[out.count] = out.text + pos;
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

void SplitCommandLine(ArgList& args) {
    int count = 0;
    if (char** given = GetArgumentVector(&count))
        TakeArguments(args, count, given);
    else
        SplitLine(args);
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
