/*
 * Puts the Win32 file calls behind a table of function pointers, so that a caller can swap the
 * whole set through UseSystemCalls. The wrappers turn BOOL results into bool and pass handles and
 * attributes through as they come. WriteAll makes its calls through Sys() instead of the wrappers,
 * so a replaced table reaches it too.
 */
#include "syscalls.h"

namespace {

// Other programs may go on reading and writing the file meanwhile, as with the C
// library's files.
constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Write creates the file or empties an existing one. Sync also opens for writing, but leaves the
// content alone and fails when the file does not exist.
HANDLE Open(const char* path, Access access) {
    switch (access) {
        case Access::Read:
            return CreateFileA(path, GENERIC_READ, kShare, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        case Access::Write:
            return CreateFileA(path, GENERIC_WRITE, kShare, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        case Access::Sync:
            return CreateFileA(path, GENERIC_WRITE, kShare, nullptr, OPEN_EXISTING,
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
    return CopyFileA(from, to, failIfExists ? TRUE : FALSE) != FALSE;
}

bool Remove(const char* path) { return DeleteFileA(path) != FALSE; }

HANDLE Find(const char* pattern, WIN32_FIND_DATAA* found) { return FindFirstFileA(pattern, found); }
bool FindNext(HANDLE search, WIN32_FIND_DATAA* found) { return FindNextFileA(search, found) != FALSE; }
bool EndFind(HANDLE search) { return FindClose(search) != FALSE; }
DWORD Attributes(const char* path) { return GetFileAttributesA(path); }

}  // namespace

// The entries are matched to the table's fields by position. Close, Flush and EndFind have the
// same signature, so the compiler would not notice if two of them changed places.
const SystemCalls kRealSystemCalls = {Open,     Read,    Write,   Close,     Flush, Copy,
                                      Remove,   Find,    FindNext, EndFind, Attributes};

namespace syscalls_detail {
const SystemCalls* g_calls = &kRealSystemCalls;
}

// Null brings back the real calls. Only the pointer is kept, so the table must outlive its use.
void UseSystemCalls(const SystemCalls* calls) {
    syscalls_detail::g_calls = calls != nullptr ? calls : &kRealSystemCalls;
}

// Goes on after a short write: with 10 bytes of which 4 are taken, the next call starts at byte 4
// with 6 left. A call that succeeds but writes nothing counts as failure, since the loop would
// otherwise never end. Size 0 succeeds without a call.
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
