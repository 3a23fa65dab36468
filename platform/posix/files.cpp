// Files opened, read, written, looked up, copied and deleted with Windows meanings
// over POSIX.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "posix.h"

namespace {

struct Search {
    std::vector<std::string> names;
    std::vector<DWORD> attributes;
    std::size_t next = 0;
};

// A file handle is its descriptor; descriptors are never -1, the invalid handle.
HANDLE FromDescriptor(int fd) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd)); }
int Descriptor(HANDLE file) { return static_cast<int>(reinterpret_cast<std::intptr_t>(file)); }

// What a search lists of an entry: a folder, followed through a symbolic link, and
// a symbolic link as a reparse point, as Windows lists its links.
DWORD ListedAttributes(const std::string& path) {
    struct stat st;
    DWORD attributes = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0x80;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    return attributes;
}

void Fill(const Search& s, WIN32_FIND_DATAA* found) {
    const std::string& name = s.names[s.next];
    std::memset(found, 0, sizeof *found);
    std::strncpy(found->cFileName, name.c_str(), sizeof found->cFileName - 1);
    found->dwFileAttributes = s.attributes[s.next];
}

// What a search of `last` in dir lists: "*" alone lists the folder's entries; any
// other name is the one entry of that very name, or nothing. Ours reads no other
// pattern and no other case of the letters: Linux names may hold "*" and "?", and
// tell the cases apart.
void Collect(const std::string& dir, const std::string& last, Search* s) {
    if (last == "*") {
        DIR* d = opendir(dir.empty() ? "." : dir.c_str());
        if (d == nullptr) return;
        while (dirent* e = readdir(d)) s->names.push_back(e->d_name);
        closedir(d);
        // "." and ".." come first, as Windows lists them; the rest by name.
        std::sort(s->names.begin(), s->names.end(), [](const std::string& a, const std::string& b) {
            const bool da = a == "." || a == "..", db = b == "." || b == "..";
            return da != db ? da : a < b;
        });
    } else if (access((dir + last).c_str(), F_OK) == 0) {
        s->names.push_back(last);
    }
    for (const std::string& name : s->names) s->attributes.push_back(ListedAttributes(dir + name));
}

enum class KernelCopy { Done, Failed, Unsupported };

// The kernel copies the bytes without bringing them into the program (and may share
// them, on a file system that can). Unsupported, with nothing written, where the
// kernel or the file system has no such copy.
KernelCopy CopyInKernel(int in, int out) {
    constexpr std::size_t kMaxCall = std::size_t{1} << 30;
    bool copiedAny = false;
    for (;;) {
        const ssize_t n = copy_file_range(in, nullptr, out, nullptr, kMaxCall, 0);
        if (n == 0) return KernelCopy::Done;
        if (n > 0) {
            copiedAny = true;
        } else if (errno != EINTR) {
            const bool unsupported =
                errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL;
            return unsupported && !copiedAny ? KernelCopy::Unsupported : KernelCopy::Failed;
        }
    }
}

bool CopyThroughBuffer(int in, int out) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(out, buffer + done, n - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += w;
        }
    }
}

}  // namespace

// The open never waits (O_NONBLOCK: opening a named pipe would wait for the other end;
// a file of the disk reads and writes as ever), and never empties the file. For
// reading or writing only a file of the disk is taken, known by its handle: a folder,
// a pipe, a device or a socket opens on Linux but is no file to read or write. Access
// 0 opens only the name (O_PATH), which every kind of file allows.
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD, LPVOID, DWORD disposition, DWORD, HANDLE) {
    const bool nameOnly = access == 0;
    int flags = O_CLOEXEC;
    if (nameOnly)
        flags |= O_PATH;
    else
        flags |= O_NONBLOCK | ((access & GENERIC_WRITE) != 0 ? O_WRONLY : O_RDONLY);
    if (disposition == OPEN_ALWAYS) flags |= O_CREAT;
    int fd;
    do {
        fd = open(path, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return INVALID_HANDLE_VALUE;
    struct stat st;
    if (!nameOnly && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        return INVALID_HANDLE_VALUE;
    }
    return FromDescriptor(fd);
}

DWORD GetFileType(HANDLE file) {
    struct stat st;
    if (fstat(Descriptor(file), &st) != 0) return FILE_TYPE_UNKNOWN;
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return FILE_TYPE_DISK;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return FILE_TYPE_CHAR;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

BOOL SetEndOfFile(HANDLE file) {
    const off_t at = lseek(Descriptor(file), 0, SEEK_CUR);
    return at >= 0 && ftruncate(Descriptor(file), at) == 0 ? TRUE : FALSE;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, DWORD* got, LPVOID) {
    ssize_t n;
    do {
        n = read(Descriptor(file), buffer, size);
    } while (n < 0 && errno == EINTR);
    *got = n > 0 ? static_cast<DWORD>(n) : 0;
    return n >= 0 ? TRUE : FALSE;
}

BOOL WriteFile(HANDLE file, const void* bytes, DWORD size, DWORD* written, LPVOID) {
    ssize_t n;
    do {
        n = write(Descriptor(file), bytes, size);
    } while (n < 0 && errno == EINTR);
    *written = n > 0 ? static_cast<DWORD>(n) : 0;
    return n >= 0 ? TRUE : FALSE;
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER to, LARGE_INTEGER* at, DWORD) {
    const off_t where = lseek(Descriptor(file), static_cast<off_t>(to.QuadPart), SEEK_SET);
    if (where < 0) return FALSE;
    if (at != nullptr) at->QuadPart = where;
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) { return fsync(Descriptor(file)) == 0 ? TRUE : FALSE; }

BOOL CloseHandle(HANDLE object) { return close(Descriptor(object)) == 0 ? TRUE : FALSE; }

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* found) {
    const std::string path(pattern);
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    if (last.empty()) return INVALID_HANDLE_VALUE;
    Search* s = new Search;
    Collect(dir, last, s);
    if (s->names.empty()) {
        delete s;
        return INVALID_HANDLE_VALUE;
    }
    Fill(*s, found);
    return s;
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* found) {
    Search* s = static_cast<Search*>(search);
    if (s->next + 1 >= s->names.size()) return FALSE;
    ++s->next;
    Fill(*s, found);
    return TRUE;
}

BOOL FindClose(HANDLE search) {
    delete static_cast<Search*>(search);
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR path) {
    struct stat st;
    if (lstat(path, &st) != 0) return INVALID_FILE_ATTRIBUTES;
    return S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0x80;
}

// Copies the bytes of a regular file. The destination is never a symbolic link
// followed: a link planted under the destination name makes the copy fail.
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists) {
    const int in = open(from, O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a pipe is refused, never waited for
    if (in < 0) return FALSE;
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return FALSE;
    }
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
    const int out = open(to, flags, st.st_mode & 0777);
    if (out < 0) {
        close(in);
        return FALSE;
    }
    const KernelCopy kernel = CopyInKernel(in, out);
    bool ok = kernel == KernelCopy::Done ||
              (kernel == KernelCopy::Unsupported && CopyThroughBuffer(in, out));
    close(in);
    if (close(out) != 0) ok = false;
    if (!ok) unlink(to);  // a partial copy is no copy
    return ok ? TRUE : FALSE;
}

// The device and the inode tell a file; the device's number is folded into 32 bits.
BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) {
    struct stat st;
    if (fstat(Descriptor(file), &st) != 0) return FALSE;
    const std::uint64_t device = st.st_dev, inode = st.st_ino;
    info->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    info->dwVolumeSerialNumber = static_cast<DWORD>(device ^ (device >> 32));
    info->nFileIndexHigh = static_cast<DWORD>(inode >> 32);
    info->nFileIndexLow = static_cast<DWORD>(inode);
    return TRUE;
}

BOOL DeleteFileA(LPCSTR path) {
    return unlink(path) == 0 ? TRUE : FALSE;
}

// flock locks the whole file whatever the range, and binds only those who lock too.
BOOL LockFileEx(HANDLE file, DWORD flags, DWORD, DWORD, DWORD, OVERLAPPED*) {
    const int operation =
        ((flags & LOCKFILE_EXCLUSIVE_LOCK) != 0 ? LOCK_EX : LOCK_SH) |
        ((flags & LOCKFILE_FAIL_IMMEDIATELY) != 0 ? LOCK_NB : 0);
    int result;
    do {
        result = flock(Descriptor(file), operation);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? TRUE : FALSE;
}

BOOL UnlockFileEx(HANDLE file, DWORD, DWORD, DWORD, OVERLAPPED*) {
    return flock(Descriptor(file), LOCK_UN) == 0 ? TRUE : FALSE;
}

DWORD GetLastError() {
    return errno == EWOULDBLOCK ? ERROR_LOCK_VIOLATION : static_cast<DWORD>(errno);
}
