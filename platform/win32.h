// The one header through which the tools reach the system.
//
// On Windows it is the real API. Elsewhere it lists exactly the types, constants and
// functions that the tools use, and our own layer (platform/posix) provides them with
// the same meaning. Read it as the table of contents of what the tools need.
#pragma once

#ifdef _WIN32

#include <windows.h>

#include <cstdio>

// The log mirror exists only where a terminal can show the log (see below).
inline void EchoLogText(const char*, int) {}
// Windows hands a program one command line, which the tools split (see below).
inline char** GetArgumentVector(int*) { return nullptr; }
// Standard output takes the tools' texts as they are held (see below).
inline void PrintText(const char* text) { std::fputs(text, stdout); }
// A Windows program's log is its window alone (see below).
inline bool StandardOutputShowsLog() { return false; }
// A program of the desktop has no standard error: a usage error is a box.
inline void ShowUsageText(const char* text, const char* caption) {
    MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONWARNING | MB_TOPMOST);
}

#else

#include <cstdint>

#define WINAPI
#define CALLBACK

// ---- Basic types ----
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef unsigned int UINT;
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef WORD LANGID;
typedef WORD ATOM;
typedef DWORD COLORREF;
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;
typedef std::intptr_t LONG_PTR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char16_t WCHAR;
typedef WCHAR* LPWSTR;
typedef void* LPVOID;

typedef void* HANDLE;
typedef struct HWND__* HWND;
typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef struct HDC__* HDC;
typedef struct HMENU__* HMENU;
typedef struct HGDIOBJ__* HGDIOBJ;
typedef HGDIOBJ HFONT;
typedef HGDIOBJ HBRUSH;
typedef struct HICON__* HICON;
typedef HICON HCURSOR;

#define TRUE 1
#define FALSE 0

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

struct RECT {
    LONG left, top, right, bottom;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// Only the file position of a lock is used.
struct OVERLAPPED {
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    char cFileName[260];
};

// Only what tells one file from another is used (its volume and its number there), and
// whether it is a folder.
struct BY_HANDLE_FILE_INFORMATION {
    DWORD dwFileAttributes;
    DWORD dwVolumeSerialNumber;
    DWORD nFileIndexHigh;
    DWORD nFileIndexLow;
};

// ---- Constants ----
#define WM_DESTROY 0x0002
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_CHAR 0x0102

#define PM_REMOVE 0x0001

#define GWLP_USERDATA (-21)

#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_YESNO 0x00000004u
#define MB_ICONWARNING 0x00000030u
#define MB_ICONINFORMATION 0x00000040u
#define MB_TOPMOST 0x00040000u
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

#define WS_MINIMIZEBOX 0x00020000u
#define WS_THICKFRAME 0x00040000u
#define WS_SYSMENU 0x00080000u
#define WS_CAPTION 0x00C00000u
#define CW_USEDEFAULT ((int)0x80000000)
#define SW_SHOWDEFAULT 10

#define WHITE_BRUSH 0
#define DEFAULT_CHARSET 1
#define SHIFTJIS_CHARSET 128

#define MAKEINTRESOURCEA(i) ((LPCSTR)(std::uintptr_t)(WORD)(i))
#define IDC_ARROW MAKEINTRESOURCEA(32512)

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u
#define FILE_TYPE_UNKNOWN 0x0000u
#define FILE_TYPE_DISK 0x0001u
#define FILE_TYPE_CHAR 0x0002u
#define FILE_TYPE_PIPE 0x0003u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define INVALID_HANDLE_VALUE ((HANDLE)(std::intptr_t)-1)
#define LOCKFILE_FAIL_IMMEDIATELY 0x00000001u
#define LOCKFILE_EXCLUSIVE_LOCK 0x00000002u
#define ERROR_LOCK_VIOLATION 33u

#define MB_ERR_INVALID_CHARS 0x00000008u
#define WC_NO_BEST_FIT_CHARS 0x00000400u
#define CP_UTF8 65001u

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))

// ---- Process, code page, language, time ----
LPSTR GetCommandLineA();
HMODULE GetModuleHandleA(LPCSTR name);
UINT GetACP();
BOOL IsDBCSLeadByte(BYTE b);
// Decodes count bytes of the code page into at most size UTF-16 units; their number,
// or 0 when a byte does not decode (always so in our layer, whatever the flags) or
// they do not fit.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR bytes, int count, LPWSTR units, int size);
// Encodes count UTF-16 units in the code page into at most size bytes; their number, or
// 0 when they do not fit or (in our layer, whatever the flags) a character has no place
// in the code page. *usedDefault, when given, is set when such a character was written
// as the default character instead (never in our layer).
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* units, int count, LPSTR bytes, int size,
                        LPCSTR defaultChar, BOOL* usedDefault);
LANGID GetUserDefaultLangID();
void Sleep(DWORD ms);

// ---- Files ----
// Files are opened, read and written as whole blocks of bytes, untranslated. Ours opens
// only a file of the disk for reading or writing, and never waits in the open; with
// access 0 it opens whatever is there, to ask what it is (GetFileType,
// GetFileInformationByHandle), without opening the file itself.
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD shareMode, LPVOID security, DWORD disposition,
                   DWORD attributes, HANDLE templateFile);
// FILE_TYPE_DISK, _CHAR (a device), _PIPE (ours: a named pipe or a socket) or _UNKNOWN.
DWORD GetFileType(HANDLE file);
// Ends the file at its pointer.
BOOL SetEndOfFile(HANDLE file);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, DWORD* got, LPVOID overlapped);
BOOL WriteFile(HANDLE file, const void* bytes, DWORD size, DWORD* written, LPVOID overlapped);
BOOL FlushFileBuffers(HANDLE file);
BOOL CloseHandle(HANDLE object);
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* found);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* found);
BOOL FindClose(HANDLE search);
DWORD GetFileAttributesA(LPCSTR path);
BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info);
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists);
BOOL DeleteFileA(LPCSTR path);
// Puts a file's next read at byte `to` (FILE_BEGIN only); *at, when given, gets it.
union LARGE_INTEGER {
    std::int64_t QuadPart;
};
#define FILE_BEGIN 0
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER to, LARGE_INTEGER* at, DWORD method);
// A lock that a second holder of the file cannot take as well. Ours locks the whole
// file whatever the range, and binds only those who lock: reads and writes go on.
BOOL LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD bytesLow, DWORD bytesHigh,
                OVERLAPPED* at);
BOOL UnlockFileEx(HANDLE file, DWORD reserved, DWORD bytesLow, DWORD bytesHigh, OVERLAPPED* at);
// ERROR_LOCK_VIOLATION after a lock that someone else holds; otherwise the system's error.
DWORD GetLastError();

// ---- Windows and messages ----
ATOM RegisterClassA(const WNDCLASSA* wc);
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);
BOOL ShowWindow(HWND hwnd, int cmdShow);
BOOL UpdateWindow(HWND hwnd);
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// A window's user data (GWLP_USERDATA, the one index ours keeps): set returns the
// value before, get the value now, 0 for a window that is not there.
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
void PostQuitMessage(int exitCode);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);

// ---- Painting ----
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                  DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
                  LPCSTR faceName);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int which);
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count);
BOOL SetPixelV(HDC dc, int x, int y, COLORREF colour);

// Where the log can also be read in a terminal, every byte written to it is echoed there.
void EchoLogText(const char* text, int count);
// Prints a text held in the ANSI code page (the Japanese messages in code page 932) on
// standard output, made fit for the terminal as the log's copy is.
void PrintText(const char* text);
// Whether standard output is the very terminal the log is echoed on: the failure and
// count lines printed there for scripts would then be read twice, once inside a page's
// line, and the log's own copy under that line is the one shown.
bool StandardOutputShowsLog();
// Prints a usage error (held as PrintText's texts are) on standard error; the caption
// is for the box a desktop shows instead.
void ShowUsageText(const char* text, const char* caption);
// Where the system hands a program its arguments one by one, each as it was given:
// their count and the list, ended by a null. Null where only the command line exists.
char** GetArgumentVector(int* count);

#endif
