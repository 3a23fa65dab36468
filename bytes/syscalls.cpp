#include "syscalls.h"

namespace {

// Other programs may go on reading and writing the file meanwhile, as with the C
// library's files.
constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Windows flushes a file only through a handle that may write it. Linux flushes through
// any handle, and the copy of a read-only page is read-only too: it is opened for reading.
#ifdef _WIN32
constexpr DWORD kFlushAccess = GENERIC_WRITE;
#else
constexpr DWORD kFlushAccess = GENERIC_READ;
#endif

HANDLE Open(const char* path, Access access) {
    switch (access) {
        case Access::Read:
            return CreateFileA(path, GENERIC_READ, kShare, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        case Access::Write:
            return CreateFileA(path, GENERIC_WRITE, kShare, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        case Access::Sync:
            return CreateFileA(path, kFlushAccess, kShare, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    return INVALID_HANDLE_VALUE;
}

bool Read(HANDLE file, void* buffer, DWORD size, DWORD* got) {
    return ReadFile(file, buffer, size, got, nullptr) != FALSE;
}

bool Write(HANDLE file, const void* bytes, DWORD size, DWORD* written) {
    return WriteFile(file, bytes, size, written, nullptr) != FALSE;
}

bool Close(HANDLE file) { return CloseHandle(file) != FALSE; }
bool Flush(HANDLE file) { return FlushFileBuffers(file) != FALSE; }

bool Copy(const char* from, const char* to, bool failIfExists) {
    if (CopyFileA(from, to, failIfExists ? TRUE : FALSE) == FALSE) return false;
#ifdef _WIN32
    // Windows copies the read-only attribute with the bytes, and then neither flushes
    // nor deletes the copy: the copy of a read-only page would stay behind.
    const DWORD attributes = GetFileAttributesA(to);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        SetFileAttributesA(to, attributes & ~FILE_ATTRIBUTE_READONLY);
#endif
    return true;
}

bool Remove(const char* path) { return DeleteFileA(path) != FALSE; }

HANDLE Find(const char* pattern, WIN32_FIND_DATAA* found) { return FindFirstFileA(pattern, found); }
bool FindNext(HANDLE search, WIN32_FIND_DATAA* found) { return FindNextFileA(search, found) != FALSE; }
bool EndFind(HANDLE search) { return FindClose(search) != FALSE; }
DWORD Attributes(const char* path) { return GetFileAttributesA(path); }

// Windows locks are mandatory: the lock covers one byte far past the end of any page
// (2^62), so that it stands in the way of no reader or writer of the page's bytes, the
// tool's own included, while a second run cannot take it.
OVERLAPPED LockPosition() {
    OVERLAPPED at = {};
    at.OffsetHigh = 0x40000000u;
    return at;
}

LockResult Lock(HANDLE file) {
    OVERLAPPED at = LockPosition();
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != FALSE)
        return LockResult::Taken;
    return GetLastError() == ERROR_LOCK_VIOLATION ? LockResult::InUse : LockResult::Failed;
}

bool Unlock(HANDLE file) {
    OVERLAPPED at = LockPosition();
    return UnlockFileEx(file, 0, 1, 0, &at) != FALSE;
}

}  // namespace

const SystemCalls kRealSystemCalls = {Open,     Read,    Write,      Close,  Flush, Copy, Remove,
                                      Find,     FindNext, EndFind, Attributes, Lock, Unlock};

namespace syscalls_detail {
const SystemCalls* g_calls = &kRealSystemCalls;
}

void UseSystemCalls(const SystemCalls* calls) {
    syscalls_detail::g_calls = calls != nullptr ? calls : &kRealSystemCalls;
}

bool WriteAll(HANDLE file, const void* bytes, DWORD size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        DWORD written = 0;
        if (!Sys().write(file, next, size, &written) || written == 0) return false;
        next += written;
        size -= written;
    }
    return true;
}
