#include "console.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "codepage.h"
#include "logo.h"
#include "paths.h"

LogConsole g_console;

namespace {

// A failure's first row is indented by four blanks, the rows that go on with it by six.
constexpr char kFailureIndent[] = "      ";
constexpr int kFirstIndent = 4, kNextIndent = 6;

char* RingRow(int row) { return g_console.ring[row]; }

void BlankRow(int row) { std::memset(RingRow(row), ' ', kRowBytes); }

// Bytes past the end of a row are dropped: nothing is ever written outside the ring.
void StoreByte(char b) {
    if (g_console.column < kRowBytes)
        RingRow(g_console.top + g_console.cursorRow)[g_console.column] = b;
    ++g_console.column;
}

void ScrollStep() {
    ++g_console.scrollCount;
    ++g_console.top;
    if (g_console.top == kVisibleRows) {
        std::memmove(RingRow(0), RingRow(kVisibleRows), kVisibleRows * kRowBytes);
        g_console.top = 0;
    }
    BlankRow(g_console.top + kVisibleRows);
}

void LineFeed() {
    if (g_console.cursorRow < kVisibleRows)
        ++g_console.cursorRow;
    else
        ScrollStep();
    g_console.repaintPending = true;
    ConsoleInvalidate();
}

// The line on indented rows as wide as the window shows (a path must be read whole),
// never splitting a double-byte character.
void WriteFailureLine(const char* line, int n) {
    const LeadBytes system = SystemLeadBytes();
    for (int indent = kFirstIndent; n > 0; indent = kNextIndent) {
        int row = 0;
        PairToggle pairs(system);
        for (int i = 0; i < n && i < kDrawnBytes - indent; ++i) {
            pairs.IsSecond(static_cast<unsigned char>(line[i]));
            if (!pairs.Pending()) row = i + 1;
        }
        if (row == 0) row = 1;  // a lead byte alone at the end of the line
        ConsoleWrite(kFailureIndent, indent);
        ConsoleWrite(line, row);
        ConsoleWrite("\r\n", 2);
        line += row;
        n -= row;
    }
}

}  // namespace

void ConsoleWriteFailures(FailureLines& failures) {
    for (const char* line = failures.Kept(); *line != 0;) {
        const int n = static_cast<int>(std::strchr(line, '\n') - line);
        WriteFailureLine(line, n);
        line += n + 1;
    }
    failures.Forget();
}

void ConsoleSetLogo(const LogoBitmap* logo) { g_console.logo = logo; }

void ConsoleReset() {
    std::memset(&g_console, 0, sizeof g_console);
}

int ConsoleOpen(HWND window) {
    g_console.window = window;
    for (int row = 0; row < kRingRows; ++row) BlankRow(row);
    g_console.top = 0;
    g_console.cursorRow = 0;
    g_console.column = 0;
    g_console.scrollCount = 0;
    g_console.repaintPending = true;
    return 0;
}

int ConsoleWrite(const char* text, int count) {
    int taken = 0;
    const LeadBytes system = SystemLeadBytes();
    PairToggle pairs(system);  // double-byte characters are not kept in the ring
    for (; taken < count && text[taken] != 0; ++taken) {
        const unsigned char b = static_cast<unsigned char>(text[taken]);
        if (pairs.InPair(b)) continue;
        if (b == '\r') {
            g_console.column = 0;
            g_console.repaintPending = true;
        } else if (b == '\n') {
            LineFeed();
        } else {
            StoreByte(static_cast<char>(b));
        }
    }
    if (pairs.Pending()) StoreByte(' ');  // half a character at the end shows as a blank
    EchoLogText(text, taken);
    return 0;
}

int ConsoleInvalidate() {
    RECT area;
    SetRect(&area, 0, 0, kTextAreaWidth, kTextAreaHeight);
    InvalidateRect(g_console.window, &area, FALSE);
    g_console.repaintPending = false;
    return 0;
}

bool HandleOneMessage() {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    return true;
}

int PumpOneMessage() {
    HandleOneMessage();
    return g_console.typedChar;
}

int TakeTypedChar() {
    int c = g_console.typedChar;
    g_console.typedChar = 0;
    return c;
}

// The log's bytes are in the ANSI code page: a font of that character set shows them.
HFONT CreateConsoleFont() {
    const DWORD charSet = GetACP() == 932 ? SHIFTJIS_CHARSET : DEFAULT_CHARSET;
    return CreateFontA(kLineHeight, 0, 0, 0, 400, FALSE, FALSE, FALSE, charSet, 0, 0, 0, 1, nullptr);
}

int PaintConsole(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    HFONT font = CreateConsoleFont();
    HGDIOBJ previous = SelectObject(dc, font);
    for (int i = 0; i < kVisibleRows; ++i)
        TextOutA(dc, 0, kLineHeight * i, RingRow(g_console.top + i), kDrawnBytes);
    SelectObject(dc, previous);
    DeleteObject(font);
    if (g_console.logo != nullptr) DrawLogo(dc, *g_console.logo, g_console.scrollCount);
    EndPaint(window, &ps);
    if (g_console.repaintPending) ConsoleInvalidate();
    return 0;
}

LRESULT CALLBACK ConsoleWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT:
            PaintConsole(hwnd);
            return 0;
        case WM_CHAR:
            g_console.typedChar = static_cast<int>(wParam);
            return 0;
        case WM_CLOSE:
            g_console.closeFlag = -1;
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}
