// Every system call the tools make on files goes through this one table, so that a
// test can put a failing call in the place of any of them. Each entry is the real
// call unless a test has replaced the table.
//
// Names given to the table and taken from it are in the names' encoding (names.h):
// bytes as the system holds them on Linux; UTF-8 on Windows, where the table turns
// them into the UTF-16 names of the system's W calls, so that any name Windows can
// hold is reached, whatever the code page.
#pragma once

#include <cstdint>

#include "win32.h"

enum class Access {
    Read,   // an existing file, for reading
    Write,  // for writing, created when it is not there; never emptied by the open:
            // Truncate empties it through the handle, once the handle is known good
    Sync,   // an existing file, opened only to flush it to disk (read-only files too,
            // where the system can flush them through a handle for reading)
};

// One match of a search: what it is and its name as the file system spells it, in the
// names' encoding (see names.h).
constexpr int kFoundNameSize = 3 * 260;  // a Windows name of 259 UTF-16 units, in UTF-8
struct FoundFile {
    DWORD attributes;
    char name[kFoundNameSize];
};

// What tells an open file from every other on the system, whatever its names.
struct FileIdentity {
    DWORD volume;
    DWORD indexHigh;
    DWORD indexLow;
    bool operator==(const FileIdentity&) const = default;
};

// What a path names, told without opening the file for reading or writing (which
// waits for ever on a named pipe, and may have effects on a device).
enum class FileKind {
    File,     // a file of the disk: the one kind a page can be
    Folder,
    Pipe,     // a named pipe (or, on Linux, a socket)
    Device,
    Other,
    Unknown,  // nothing is there, or it cannot be reached: the open then says why
};

enum class LockResult {
    Taken,
    InUse,   // someone else holds the lock
    Failed,  // the lock could not be asked for
};

// The table of calls, one line each: its kind, its member in SystemCalls, the name
// that tests and messages give it, what it returns and what it takes. Everything that
// lists the calls (the kinds, the table, the names, each replacement table) is made
// from this one list, so a call is added in one place.
#define TOVARINE_SYSTEM_CALLS(X)                                                              \
    /* INVALID_HANDLE_VALUE on failure */                                                   \
    X(Open, open, "open", HANDLE, (const char* path, Access access))                        \
    /* got 0: the end */                                                                    \
    X(Read, read, "read", bool, (HANDLE file, void* buffer, DWORD size, DWORD* got))        \
    X(Write, write, "write", bool, (HANDLE file, const void* bytes, DWORD size, DWORD* written)) \
    X(Close, close, "close", bool, (HANDLE file))                                           \
    /* empties a file open for writing; the next write goes to its start */                \
    X(Truncate, truncate, "truncate", bool, (HANDLE file))                                  \
    /* the next read from byte `at` of the file */                                          \
    X(Seek, seek, "seek", bool, (HANDLE file, std::int64_t at))                             \
    /* everything written so far is on the disk */                                          \
    X(Flush, flush, "flush", bool, (HANDLE file))                                           \
    X(Copy, copy, "copy", bool, (const char* from, const char* to, bool failIfExists))      \
    X(Delete, remove, "delete", bool, (const char* path))                                   \
    /* the first match of a pattern; INVALID_HANDLE_VALUE when there is none */             \
    X(Find, find, "find", HANDLE, (const char* pattern, FoundFile* found))                  \
    /* false: no more matches */                                                            \
    X(FindNext, findNext, "find next", bool, (HANDLE search, FoundFile* found))             \
    X(FindClose, findClose, "find close", bool, (HANDLE search))                            \
    /* INVALID_FILE_ATTRIBUTES when nothing is there */                                     \
    X(Attributes, attributes, "attributes", DWORD, (const char* path))                      \
    /* the one lock of a run on an open file, taken without waiting, and given back */      \
    X(Lock, lock, "lock", LockResult, (HANDLE file))                                        \
    X(Unlock, unlock, "unlock", bool, (HANDLE file))                                        \
    /* which file an open file is */                                                        \
    X(Identify, identify, "identify", bool, (HANDLE file, FileIdentity* identity))         \
    X(Kind, kind, "kind", FileKind, (const char* path))

// The kinds of call, in the order of the table.
enum class SysCall {
#define TOVARINE_KIND(kind, member, name, result, params) kind,
    TOVARINE_SYSTEM_CALLS(TOVARINE_KIND)
#undef TOVARINE_KIND
};
#define TOVARINE_ONE(kind, member, name, result, params) +1
constexpr int kSysCallKinds = 0 TOVARINE_SYSTEM_CALLS(TOVARINE_ONE);
#undef TOVARINE_ONE

// The name of a kind of call, as messages and tests give it ("find next").
const char* SysCallName(SysCall kind);

struct SystemCalls {
#define TOVARINE_MEMBER(kind, member, name, result, params) result(*member) params;
    TOVARINE_SYSTEM_CALLS(TOVARINE_MEMBER)
#undef TOVARINE_MEMBER
};

extern const SystemCalls kRealSystemCalls;

namespace syscalls_detail {
extern const SystemCalls* g_calls;
}
inline const SystemCalls& Sys() { return *syscalls_detail::g_calls; }

// True when the system can name a file by this path: on Linux one of fewer than
// PATH_MAX bytes whose names each hold at most NAME_MAX; on Windows one whose whole
// path (the current folder in front of a relative one) fits in the 32,767 UTF-16 units
// of the W calls, which the table hands every path of MAX_PATH units or more in the
// \\?\ form. The calls of the table fail on any other path.
bool SystemNamesPath(const char* path);

// Puts a table in place of the real calls (tests); null puts the real ones back.
void UseSystemCalls(const SystemCalls* calls);

// Writes all of the bytes, however many calls it takes. False on a failed write.
bool WriteAll(HANDLE file, const void* bytes, DWORD size);
