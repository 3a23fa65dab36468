// Window classes, windows, the message queue and painting, over one UiBackend.
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "posix.h"

namespace {

// Each record is allocated on its own, so its address stays fixed and can serve as the window's
// HWND.
struct Window {
    WNDPROC proc;
    bool invalid;
    LONG_PTR userData;
};

UiBackend* g_ui = nullptr;
std::map<std::string, WNDPROC> g_classes;
std::map<HWND, std::unique_ptr<Window>> g_windows;
// Holds input and quit messages; PeekMessageA makes up repaints from the invalid flags instead.
std::deque<MSG> g_queue;
int g_invalidCount = 0;  // windows waiting for a repaint

// Changes the count only when the flag changes, so a window invalidated twice still counts once.
// Setting the flag directly would put g_invalidCount out of step, and FirstInvalid trusts a count
// of 0 without looking further.
void MarkInvalid(Window* w, bool invalid) {
    if (w->invalid != invalid) g_invalidCount += invalid ? 1 : -1;
    w->invalid = invalid;
}

Window* Find(HWND hwnd) {
    auto it = g_windows.find(hwnd);
    return it == g_windows.end() ? nullptr : it->second.get();
}

// A null or unknown handle gives 0 and calls nothing, as happens when the WM_QUIT message is
// dispatched.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(hwnd);
    return w != nullptr ? w->proc(hwnd, message, wParam, lParam) : 0;
}

HWND FirstInvalid() {
    if (g_invalidCount == 0) return nullptr;
    for (auto& [hwnd, w] : g_windows)
        if (w->invalid) return hwnd;
    return nullptr;
}

struct DefaultGdiObject {
    int id;
};
DefaultGdiObject g_whiteBrush{WHITE_BRUSH};
DefaultGdiObject g_font{1};
DefaultGdiObject g_systemFont{2};

}  // namespace

void SetUiBackend(UiBackend* ui) { g_ui = ui; }

void PostInputMessage(HWND hwnd, UINT message, WPARAM wParam) {
    g_queue.push_back(MSG{hwnd, message, wParam, 0});
}

// Ends only when every flag is cleared, so a window procedure must call BeginPaint when it gets
// WM_PAINT.
void PaintInvalidWindows() {
    while (HWND hwnd = FirstInvalid()) Send(hwnd, WM_PAINT, 0, 0);
}

void ResetWindowing() {
    g_classes.clear();
    g_windows.clear();
    g_queue.clear();
    // The records went without MarkInvalid, so the count has to be reset by hand.
    g_invalidCount = 0;
}

ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (wc->lpszClassName == nullptr || wc->lpfnWndProc == nullptr) return 0;
    // A name already registered is refused with 0 and keeps its first procedure. Atoms follow the
    // number of classes: the first gets 1, the second 2.
    if (!g_classes.emplace(wc->lpszClassName, wc->lpfnWndProc).second) return 0;
    return static_cast<ATOM>(g_classes.size());
}

HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR title, DWORD style, int, int, int width,
                     int height, HWND, HMENU, HINSTANCE, LPVOID) {
    auto cls = g_classes.find(className);
    if (cls == g_classes.end() || g_ui == nullptr) return nullptr;
    auto window = std::make_unique<Window>(Window{cls->second, false, 0});
    HWND hwnd = reinterpret_cast<HWND>(window.get());
    // The backend gets the handle before the record is in g_windows, so a message sent during this
    // call finds no window. If the backend refuses, the record is freed on return.
    if (!g_ui->CreateMainWindow(hwnd, title, style, width, height)) return nullptr;
    // A new window starts out invalid, which brings its first WM_PAINT.
    MarkInvalid(window.get(), true);
    g_windows.emplace(hwnd, std::move(window));
    return hwnd;
}

BOOL ShowWindow(HWND hwnd, int) {
    g_ui->ShowMainWindow(hwnd);
    return FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (w == nullptr) return FALSE;
    // Paints at once, ahead of anything waiting in the queue.
    if (w->invalid) Send(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL PeekMessageA(MSG* msg, HWND, UINT, UINT, UINT removeMsg) {
    // Polling comes first, so that input posted during it can be returned by this same call.
    g_ui->PollInput();
    if (!g_queue.empty()) {
        *msg = g_queue.front();
        if (removeMsg & PM_REMOVE) g_queue.pop_front();
        return TRUE;
    }
    // As on Windows, a repaint is due only when nothing else is waiting.
    if (HWND hwnd = FirstInvalid()) {
        *msg = MSG{hwnd, WM_PAINT, 0, 0};
        // This message is not in the queue, so PM_REMOVE has no effect on it: it comes back on
        // each idle call until BeginPaint clears the flag.
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* msg) {
    return Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcA(HWND, UINT, WPARAM, LPARAM) { return 0; }

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    Window* w = Find(hwnd);
    // A return of 0 may mean an unknown window, another index, or a previous value of 0.
    if (w == nullptr || index != GWLP_USERDATA) return 0;
    const LONG_PTR before = w->userData;
    w->userData = value;
    return before;
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    const Window* w = Find(hwnd);
    return w != nullptr && index == GWLP_USERDATA ? w->userData : 0;
}

void PostQuitMessage(int exitCode) {
    // Queued at the back, so messages posted earlier are delivered before the quit.
    g_queue.push_back(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    return g_ui->MessageBox(owner, text, caption, type);
}

HICON LoadIconA(HINSTANCE, LPCSTR) { return reinterpret_cast<HICON>(&g_systemFont); }
HCURSOR LoadCursorA(HINSTANCE, LPCSTR) { return reinterpret_cast<HCURSOR>(&g_systemFont); }

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
    Window* w = Find(hwnd);
    if (w == nullptr) return FALSE;
    // The rectangle is ignored: the whole window is marked for repaint.
    MarkInvalid(w, true);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    // Cleared before drawing starts, so an InvalidateRect made while painting counts as a new
    // request.
    if (Window* w = Find(hwnd)) MarkInvalid(w, false);
    std::memset(ps, 0, sizeof *ps);
    ps->hdc = g_ui->BeginPaint(hwnd);
    return ps->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT*) {
    g_ui->EndPaint(hwnd);
    return TRUE;
}

// The backend draws in its one fixed-pitch font; fonts are tokens here.
HFONT CreateFontA(int, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                  LPCSTR) {
    return reinterpret_cast<HFONT>(&g_font);
}
// Nothing is selected; the fixed token stands for the previous object, so callers can select it
// back as usual.
HGDIOBJ SelectObject(HDC, HGDIOBJ) { return reinterpret_cast<HGDIOBJ>(&g_systemFont); }
BOOL DeleteObject(HGDIOBJ) { return TRUE; }
HGDIOBJ GetStockObject(int) { return reinterpret_cast<HGDIOBJ>(&g_whiteBrush); }

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
    g_ui->TextOut(dc, x, y, text, count);
    return TRUE;
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF colour) {
    g_ui->SetPixel(dc, x, y, colour);
    return TRUE;
}

void Sleep(DWORD ms) { g_ui->Sleep(ms); }

void EchoLogText(const char* text, int count) {
    if (g_ui != nullptr) g_ui->EchoLog(text, count);
}

namespace {

// Both descriptors name one terminal device (not merely two terminals).
bool SameTerminal(int a, int b) {
    struct stat sa, sb;
    // The device and inode numbers must match as well as the terminal's own device number. With
    // standard output sent to a file, isatty already answers no.
    return isatty(a) && isatty(b) && fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

bool StandardOutputShowsLog() {
    // With no backend set the answer is false, and EchoesLog is not asked.
    return g_ui != nullptr && g_ui->EchoesLog() && SameTerminal(STDOUT_FILENO, STDERR_FILENO);
}
