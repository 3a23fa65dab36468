#include "syscalls.h"

#include <climits>
#include <cstring>
#include <string>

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

#ifdef _WIN32
constexpr std::size_t kMostUnits = 32767;  // the longest path of the W calls, \\?\ and NUL in

// A UTF-8 name in UTF-16; false when it is no UTF-8 or longer than any the system takes.
bool Widen(const char* name, std::wstring* wide) {
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0);
    if (units <= 0 || static_cast<std::size_t>(units) > kMostUnits) return false;
    wide->resize(static_cast<std::size_t>(units));
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide->data(), units) != units) return false;
    wide->pop_back();  // the NUL
    return true;
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

// A path whose full form the classic calls cannot take (MAX_PATH units or more) in the
// long form they can: made whole as Windows makes every path (GetFullPathNameW: the
// current folder in front, "/" as "\\", "." and ".." resolved, dots and blanks at a
// name's end dropped), then marked \\?\ (\\?\UNC\ for a share), which Windows takes as
// it stands, up to 32,767 units. Any other path is left as given, as the classic
// calls have always taken it.
bool LongForm(std::wstring* path) {
    if (path->empty()) return true;  // names no file, as the calls say
    const DWORD size = GetFullPathNameW(path->c_str(), 0, nullptr, nullptr);
    if (size == 0) return false;
    std::wstring full(size, L'\0');
    const DWORD got = GetFullPathNameW(path->c_str(), size, full.data(), nullptr);
    if (got == 0 || got >= size) return false;
    full.resize(got);
    if (full.size() < MAX_PATH) return true;
    if (StartsWith(full, L"\\\\?\\") || StartsWith(full, L"\\\\.\\"))
        *path = full;
    else if (StartsWith(full, L"\\\\"))
        *path = L"\\\\?\\UNC\\" + full.substr(2);
    else
        *path = L"\\\\?\\" + full;
    return path->size() < kMostUnits;
}

// A name of the tools (UTF-8) as the system's W calls take it, long paths in their long
// form. A name that is no UTF-8, or longer than any the system opens, converts to
// none, and its call fails.
class WideName {
public:
    explicit WideName(const char* name) : ok_(Widen(name, &wide_) && LongForm(&wide_)) {}
    const wchar_t* get() const { return ok_ ? wide_.c_str() : nullptr; }
    explicit operator bool() const { return ok_; }

private:
    std::wstring wide_;
    bool ok_;
};

void Take(FoundFile* found, const WIN32_FIND_DATAW& data) {
    found->attributes = data.dwFileAttributes;
    if (WideCharToMultiByte(CP_UTF8, 0, data.cFileName, -1, found->name, kFoundNameSize, nullptr,
                            nullptr) == 0)
        found->name[0] = 0;
}

HANDLE CreateFileIn(const char* path, DWORD access, DWORD disposition, DWORD flags) {
    const WideName name(path);
    if (!name) return INVALID_HANDLE_VALUE;
    return CreateFileW(name.get(), access, kShare, nullptr, disposition, flags, nullptr);
}

// Only a file of the disk is read or written: a device opens on Windows under names
// such as "CON" or "con.html", and reading the console waits for the keyboard.
HANDLE OpenFileIn(const char* path, DWORD access, DWORD disposition) {
    const HANDLE file = CreateFileIn(path, access, disposition, FILE_ATTRIBUTE_NORMAL);
    if (file != INVALID_HANDLE_VALUE && GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}
#else
void Take(FoundFile* found, const WIN32_FIND_DATAA& data) {
    found->attributes = data.dwFileAttributes;
    std::strncpy(found->name, data.cFileName, kFoundNameSize - 1);
    found->name[kFoundNameSize - 1] = 0;
}

HANDLE CreateFileIn(const char* path, DWORD access, DWORD disposition, DWORD flags) {
    return CreateFileA(path, access, kShare, nullptr, disposition, flags, nullptr);
}

// Our layer opens only a file of the disk for reading or writing (win32.h).
HANDLE OpenFileIn(const char* path, DWORD access, DWORD disposition) {
    return CreateFileIn(path, access, disposition, FILE_ATTRIBUTE_NORMAL);
}
#endif

// Windows locks are mandatory: the lock covers one byte far past the end of any page
// (2^62), so that it stands in the way of no reader or writer of the page's bytes, the
// tool's own included, while a second run cannot take it.
OVERLAPPED LockPosition() {
    OVERLAPPED at = {};
    at.OffsetHigh = 0x40000000u;
    return at;
}

}  // namespace

// The real calls, one for each kind of the table.
namespace real {
namespace {

HANDLE Open(const char* path, Access access) {
    switch (access) {
        case Access::Read: return OpenFileIn(path, GENERIC_READ, OPEN_EXISTING);
        case Access::Write: return OpenFileIn(path, GENERIC_WRITE, OPEN_ALWAYS);
        case Access::Sync: return OpenFileIn(path, kFlushAccess, OPEN_EXISTING);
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
bool Seek(HANDLE file, std::int64_t at) {
    LARGE_INTEGER to;
    to.QuadPart = at;
    return SetFilePointerEx(file, to, nullptr, FILE_BEGIN) != FALSE;
}
bool Truncate(HANDLE file) { return Seek(file, 0) && SetEndOfFile(file) != FALSE; }
bool Flush(HANDLE file) { return FlushFileBuffers(file) != FALSE; }

#ifdef _WIN32
bool Copy(const char* from, const char* to, bool failIfExists) {
    const WideName source(from), target(to);
    if (!source || !target || CopyFileW(source.get(), target.get(), failIfExists ? TRUE : FALSE) == FALSE)
        return false;
    // Windows copies the read-only attribute with the bytes, and then neither flushes
    // nor deletes the copy: the copy of a read-only page would stay behind.
    const DWORD attributes = GetFileAttributesW(target.get());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        SetFileAttributesW(target.get(), attributes & ~FILE_ATTRIBUTE_READONLY);
    return true;
}

bool Delete(const char* path) {
    const WideName name(path);
    return name && DeleteFileW(name.get()) != FALSE;
}

HANDLE Find(const char* pattern, FoundFile* found) {
    const WideName name(pattern);
    if (!name) return INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW data;
    const HANDLE search = FindFirstFileW(name.get(), &data);
    if (search != INVALID_HANDLE_VALUE) Take(found, data);
    return search;
}

bool FindNext(HANDLE search, FoundFile* found) {
    WIN32_FIND_DATAW data;
    if (FindNextFileW(search, &data) == FALSE) return false;
    Take(found, data);
    return true;
}

DWORD Attributes(const char* path) {
    const WideName name(path);
    return name ? GetFileAttributesW(name.get()) : INVALID_FILE_ATTRIBUTES;
}
#else
bool Copy(const char* from, const char* to, bool failIfExists) {
    return CopyFileA(from, to, failIfExists ? TRUE : FALSE) != FALSE;
}

bool Delete(const char* path) { return DeleteFileA(path) != FALSE; }

HANDLE Find(const char* pattern, FoundFile* found) {
    WIN32_FIND_DATAA data;
    const HANDLE search = FindFirstFileA(pattern, &data);
    if (search != INVALID_HANDLE_VALUE) Take(found, data);
    return search;
}

bool FindNext(HANDLE search, FoundFile* found) {
    WIN32_FIND_DATAA data;
    if (FindNextFileA(search, &data) == FALSE) return false;
    Take(found, data);
    return true;
}

DWORD Attributes(const char* path) { return GetFileAttributesA(path); }
#endif

bool FindClose(HANDLE search) { return ::FindClose(search) != FALSE; }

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

bool Identify(HANDLE file, FileIdentity* identity) {
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(file, &info) == FALSE) return false;
    *identity = FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

// Asked through a handle that asks for no access: it opens no device and waits on no
// pipe (backup semantics let it open a folder too).
FileKind Kind(const char* path) {
    const HANDLE file = CreateFileIn(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (file == INVALID_HANDLE_VALUE) return FileKind::Unknown;
    FileKind kind = FileKind::Other;
    BY_HANDLE_FILE_INFORMATION info;
    switch (GetFileType(file)) {
        case FILE_TYPE_DISK:
            if (GetFileInformationByHandle(file, &info) == FALSE)
                kind = FileKind::Unknown;
            else
                kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Folder : FileKind::File;
            break;
        case FILE_TYPE_PIPE: kind = FileKind::Pipe; break;
        case FILE_TYPE_CHAR: kind = FileKind::Device; break;
        default: break;
    }
    CloseHandle(file);
    return kind;
}

}  // namespace
}  // namespace real

#define TOVARINE_REAL_ENTRY(kind, member, name, result, params) .member = real::kind,
const SystemCalls kRealSystemCalls = {TOVARINE_SYSTEM_CALLS(TOVARINE_REAL_ENTRY)};
#undef TOVARINE_REAL_ENTRY

const char* SysCallName(SysCall kind) {
#define TOVARINE_NAME(kind, member, name, result, params) name,
    static const char* const kNames[] = {TOVARINE_SYSTEM_CALLS(TOVARINE_NAME)};
#undef TOVARINE_NAME
    static_assert(sizeof kNames / sizeof kNames[0] == kSysCallKinds);
    const int k = static_cast<int>(kind);
    return k >= 0 && k < kSysCallKinds ? kNames[k] : "?";
}

namespace syscalls_detail {
const SystemCalls* g_calls = &kRealSystemCalls;
}

#ifdef _WIN32
bool SystemNamesPath(const char* path) { return static_cast<bool>(WideName(path)); }
#else
bool SystemNamesPath(const char* path) {
    if (std::strlen(path) >= PATH_MAX) return false;
    for (const char* name = path; *name != 0;) {
        const std::size_t length = std::strcspn(name, "/");
        if (length > NAME_MAX) return false;
        name += length + (name[length] == '/' ? 1 : 0);
    }
    return true;
}
#endif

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
