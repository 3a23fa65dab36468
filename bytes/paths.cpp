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

int FindRealName(char* out, const char* path) {
    out[0] = 0;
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
    // A name cut short would name another file: one that does not fit is none.
    if (std::strlen(found.name) >= static_cast<std::size_t>(kPathSize)) return -1;
    std::strcpy(out, found.name);
    return 0;
}

int DirPrefix(char* out, const char* path, const char* separators, const LeadBytes& lead) {
    int end = 0;  // one past the last separator
    PairToggle pairs(lead);
    for (int i = 0; path[i] != 0; ++i) {
        const unsigned char b = static_cast<unsigned char>(path[i]);
        if (!pairs.InPair(b) && std::strchr(separators, b) != nullptr) end = i + 1;
    }
    std::memcpy(out, path, end);
    out[end] = 0;
    return 0;
}

bool JoinPath(char* out, int size, const char* a, const char* b) {
    std::size_t la = std::strlen(a), lb = std::strlen(b);
    if (la + lb + 1 > static_cast<std::size_t>(size)) {
        out[0] = 0;
        return false;
    }
    std::memcpy(out, a, la);
    std::memcpy(out + la, b, lb + 1);
    return true;
}
