// Command line and paths: the argument list, stored names, directory prefixes.
#pragma once

#include <string>
#include <vector>

#include "codepage.h"
#include "syscalls.h"

// Folder separators: the system's own; those the add tool reads in a file's path (on
// Windows "/" as well, which the system takes too; on Linux "/" alone, "\\" being a
// byte of a name there); and those of links, "\\" and "/" alike.
#ifdef _WIN32
constexpr const char kNativeSeparators[] = "\\";
constexpr const char kPathSeparators[] = "\\/";
#else
constexpr const char kNativeSeparators[] = "/";
constexpr const char kPathSeparators[] = "/";
#endif
constexpr const char kLinkSeparators[] = "\\/";

// The split command line: argument 0 is the program, then every argument given, as
// many as the system passed (no limit of ours below the system's).
using ArgList = std::vector<std::string>;

// The arguments as the system handed them over, each one whole, where it hands them
// over one by one (Linux); else by splitting the process command line (Windows: the
// wide one, in UTF-8, whose bytes from 0x80 on are never a quote or a blank). Always
// holds argument 0. Cannot fail.
ArgList SplitCommandLine();

// Paths are held whole (std::string), as long as the system takes them: no limit of
// the tools' own stands below the system's (SystemNamesPath, syscalls.h).

// Which file the path names on disk, so that two paths of one file ("a/../p.html"
// and "p.html", a link and its target) are told as the same. False when it cannot be
// opened.
bool IdentifyFile(const char* path, FileIdentity* identity);

// The name under which the file system stores path (no directory); path may be a
// pattern with wildcards. 0 when found, -1 when nothing or only a directory matched,
// -2 when the first two matches are directories; out is empty then.
int FindRealName(std::string* out, const char* path);

// True when a file (no folder) is at path, looked up by that very name: never as a
// pattern, whatever "*" or "?" it holds, and with its letters compared as the system
// compares them when it opens the file (as written on Linux, as a browser or a web
// server there finds them; in any case on Windows). storedName then holds the file's
// name as the file system stores it; it is empty otherwise.
bool FindNamedFile(std::string* storedName, const char* path);

// The folder of a file's path: the path up to and including its last separator (any
// byte of separators); empty when there is none. The path is split at its separators
// byte by byte, never through a lead-byte reading: on Linux "/" separates folders
// whatever byte stands before it (a folder named in UTF-8 may end in a byte that
// leads a pair in the locale's code page), and on Windows names are UTF-8, in which
// no byte of a character from 0x80 on is a separator.
std::string FolderOf(const char* path, const char* separators);

// A link's folder: the link up to and including its last separator (any byte of
// separators), read with the page's lead bytes, so that the second byte of a pair
// ("\\" in Shift-JIS) is no separator; empty when there is none.
std::string DirPrefix(const char* link, const char* separators, const LeadBytes& lead);
