// The log console: the text ring shown in the tool's window, the window procedure,
// the typed-character latch and the one-message pump.
#pragma once

#include "win32.h"

constexpr int kRingRows = 36;
constexpr int kRowBytes = 68;
constexpr int kVisibleRows = 18;
constexpr int kDrawnBytes = 66;
constexpr int kLineHeight = 13;

struct LogoBitmap;

struct LogConsole {
    HWND window;
    char ring[kRingRows][kRowBytes];
    int top;
    int cursorRow;
    int column;
    int scrollCount;
    bool repaintPending;
    int typedChar;
    int closeFlag;
};
extern LogConsole g_console;

int ConsoleOpen(HWND window);
int ConsoleWrite(const char* text, int count);
int ConsoleInvalidate();
int PumpOneMessage();
int TakeTypedChar();
int PaintConsole(HWND window);
// The fixed-pitch font of the log, 13 pixels high; the caller releases it.
HFONT CreateConsoleFont();
LRESULT CALLBACK ConsoleWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The logo that PaintConsole draws over the text (none until set).
void ConsoleSetLogo(const LogoBitmap* logo);

// Back to the state at program start (tests).
void ConsoleReset();
