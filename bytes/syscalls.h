// Every system call the tools make on files goes through this one table, so that a
// test can put a failing call in the place of any of them. Each entry is the real
// call unless a test has replaced the table.
#pragma once

#include "win32.h"

enum class Access {
    Read,   // an existing file, for reading
    Write,  // created, or emptied when it exists, for writing
    Sync,   // an existing file, opened only to flush it to disk (read-only files too,
            // where the system can flush them through a handle for reading)
};

// The kinds of call, in the order of the table.
enum class SysCall {
    Open, Read, Write, Close, Flush, Copy, Delete, Find, FindNext, FindClose, Attributes, Lock, Unlock
};
constexpr int kSysCallKinds = 13;

enum class LockResult {
    Taken,
    InUse,   // someone else holds the lock
    Failed,  // the lock could not be asked for
};

struct SystemCalls {
    HANDLE (*open)(const char* path, Access access);  // INVALID_HANDLE_VALUE on failure
    bool (*read)(HANDLE file, void* buffer, DWORD size, DWORD* got);  // got 0: the end
    bool (*write)(HANDLE file, const void* bytes, DWORD size, DWORD* written);
    bool (*close)(HANDLE file);
    bool (*flush)(HANDLE file);  // everything written so far is on the disk
    bool (*copy)(const char* from, const char* to, bool failIfExists);
    bool (*remove)(const char* path);
    HANDLE (*find)(const char* pattern, WIN32_FIND_DATAA* found);  // FindFirstFileA
    bool (*findNext)(HANDLE search, WIN32_FIND_DATAA* found);      // false: no more matches
    bool (*findClose)(HANDLE search);
    DWORD (*attributes)(const char* path);  // INVALID_FILE_ATTRIBUTES when nothing is there
    // The one lock of a run on an open file, taken without waiting, and given back.
    LockResult (*lock)(HANDLE file);
    bool (*unlock)(HANDLE file);
};

extern const SystemCalls kRealSystemCalls;

namespace syscalls_detail {
extern const SystemCalls* g_calls;
}
inline const SystemCalls& Sys() { return *syscalls_detail::g_calls; }

// Puts a table in place of the real calls (tests); null puts the real ones back.
void UseSystemCalls(const SystemCalls* calls);

// Writes all of the bytes, however many calls it takes. False on a failed write.
bool WriteAll(HANDLE file, const void* bytes, DWORD size);
