// The log console: the text ring shown in the tool's window, the window procedure,
// the typed-character latch and the one-message pump.
//
// A console is attached to its window (the window's user data, GWLP_USERDATA): the
// window procedure, which Win32 calls with nothing of ours but the window, finds it
// there, and so does every writer that holds the window.
#pragma once

#include <cstdint>
#include <string_view>

#include "streams.h"
#include "win32.h"

// The tool's window, its outer size: frame and caption take their part of it, and the
// client area inside holds the log's 18 rows.
constexpr int kWindowWidth = 384;
constexpr int kWindowHeight = 272;
// The log's text area, repainted whole when a line ends: from the client area's top
// left corner, the window's width and 262 pixels down, more than the client area of a
// 384 x 272 window holds (its 18 rows take 234), so that every row is in it.
constexpr int kTextAreaWidth = kWindowWidth;
constexpr int kTextAreaHeight = 262;

constexpr int kRingRows = 36;
constexpr int kRowBytes = 68;
constexpr int kVisibleRows = 18;
constexpr int kDrawnBytes = 66;
constexpr int kLineHeight = 13;

struct LogoBitmap;

struct LogConsole {
    LogConsole() = default;
    LogConsole(const LogConsole&) = delete;
    LogConsole& operator=(const LogConsole&) = delete;
    ~LogConsole();  // leaves its window without a console

    HWND window = nullptr;
    char ring[kRingRows][kRowBytes] = {};
    int top = 0;
    int cursorRow = 0;
    int column = 0;
    int scrollCount = 0;
    bool repaintPending = false;
    int typedChar = 0;
    int closeFlag = 0;
    const LogoBitmap* logo = nullptr;  // drawn over the text; none until set
};

// Clears the console and attaches it to the window.
int ConsoleOpen(LogConsole& console, HWND window);
// The console attached to the window, or null.
LogConsole* ConsoleOf(HWND window);
// Writes the text into the log of the window's console; a NUL ends it early.
int ConsoleWrite(HWND window, std::string_view text);
int ConsoleInvalidate(HWND window);
// Handles one pending message; the window's typed character, which stays until taken.
int PumpOneMessage(HWND window);
// Handles one pending message of the thread, if any; true when there was one.
bool HandleOneMessage();
int TakeTypedChar(HWND window);
int PaintConsole(HWND window);
// The fixed-pitch font of the log, 13 pixels high; the caller releases it.
HFONT CreateConsoleFont();
LRESULT CALLBACK ConsoleWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Keeps the window answering while a page is read, without asking the system for a
// message at every byte: one message per step while they keep coming; once the
// queue is found empty, the next look comes after kQuietBytes more bytes of the
// page. Call it once per step of a scan's top level; it answers how many bytes the
// scan may take before it is called again.
class MessagePacer {
public:
    static constexpr int kQuietBytes = 4096;
    explicit MessagePacer(const ByteReader& in) : in_(in), nextLook_(in.Position()) {}
    std::int64_t operator()() {
        if (in_.Position() >= nextLook_) Look();
        return nextLook_ - in_.Position();
    }

private:
    void Look() { nextLook_ = in_.Position() + (HandleOneMessage() ? 1 : kQuietBytes); }
    const ByteReader& in_;
    std::int64_t nextLook_;
};

// Writes the failures kept in failures into the window's log, each on rows of its
// own, and forgets them.
void ConsoleWriteFailures(HWND window, FailureLines& failures);
