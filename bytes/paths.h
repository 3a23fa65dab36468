// Command line and paths: the argument list, stored names, directory prefixes.
#pragma once

#include "codepage.h"
#include "syscalls.h"

constexpr int kPathSize = 260;          // every path buffer: 259 bytes and the NUL
constexpr int kMaxArgs = 1024;          // argument 0 (the program) counted
constexpr int kArgTextSize = 0x20000;

// Directory separators of the system; the add tool also takes "/" and "\" in links.
#ifdef _WIN32
constexpr const char kNativeSeparators[] = "\\";
#else
constexpr const char kNativeSeparators[] = "/";
#endif
constexpr const char kLinkSeparators[] = "\\/";

// The split command line: count arguments, each a NUL-ended string in text, then an
// empty one (arg[count]). The pointers point into text: an ArgList is never copied.
struct ArgList {
    ArgList() = default;
    ArgList(const ArgList&) = delete;
    ArgList& operator=(const ArgList&) = delete;
    int count = 0;
    char text[kArgTextSize];
    char* arg[kMaxArgs + 1];
};

// Fills args: with the arguments as the system handed them over, each one whole,
// where it hands them over one by one (Linux); else by splitting the process command
// line (Windows: the wide one, in UTF-8, whose bytes from 0x80 on are never a quote
// or a blank). Cannot fail.
void SplitCommandLine(ArgList& args);

// The name under which the file system stores path (no directory). 0 when found,
// -1 when nothing or only a directory matched, -2 when the first two matches are
// directories; out is empty then.
int FindRealName(char* out, const char* path);

// Which file the path names on disk, so that two paths of one file ("a/../p.html"
// and "p.html", a link and its target) are told as the same. False when it cannot be
// opened.
bool IdentifyFile(const char* path, FileIdentity* identity);

// out = path up to and including its last separator (any byte of separators),
// double-byte aware by lead (a file name's by default; a link's is the page's);
// empty when there is none. out needs room for strlen(path)+1.
int DirPrefix(char* out, const char* path, const char* separators,
              const LeadBytes& lead = NameLeadBytes());

// Copies a and then b into out (size bytes). Returns false, leaving out empty, when
// the whole does not fit: paths are never cut.
bool JoinPath(char* out, int size, const char* a, const char* b);
