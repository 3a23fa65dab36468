#include "console.h"

#include <cstring>

#include "codepage.h"
#include "logo.h"

namespace {

// A failure's first row is indented by four blanks, the rows that go on with it by six.
constexpr char kFailureIndent[] = "      ";
constexpr int kFirstIndent = 4, kNextIndent = 6;

void BlankRow(LogConsole& console, int row) { std::memset(console.ring[row], ' ', kRowBytes); }

// Bytes past the end of a row are dropped: nothing is ever written outside the ring.
void StoreByte(LogConsole& console, char b) {
    if (console.column < kRowBytes) console.ring[console.top + console.cursorRow][console.column] = b;
    ++console.column;
}

void ScrollStep(LogConsole& console) {
    ++console.scrollCount;
    ++console.top;
    if (console.top == kVisibleRows) {
        std::memmove(console.ring[0], console.ring[kVisibleRows], kVisibleRows * kRowBytes);
        console.top = 0;
    }
    BlankRow(console, console.top + kVisibleRows);
}

void Invalidate(LogConsole& console) {
    RECT area;
    SetRect(&area, 0, 0, kTextAreaWidth, kTextAreaHeight);
    InvalidateRect(console.window, &area, FALSE);
    console.repaintPending = false;
}

void LineFeed(LogConsole& console) {
    if (console.cursorRow < kVisibleRows)
        ++console.cursorRow;
    else
        ScrollStep(console);
    console.repaintPending = true;
    Invalidate(console);
}

// The bytes up to the first NUL go into the ring; how many were taken.
std::size_t WriteRing(LogConsole& console, std::string_view text) {
    std::size_t taken = 0;
    const LeadBytes system = SystemLeadBytes();
    PairToggle pairs(system);  // double-byte characters are not kept in the ring
    for (; taken < text.size() && text[taken] != 0; ++taken) {
        const unsigned char b = static_cast<unsigned char>(text[taken]);
        if (pairs.InPair(b)) continue;
        if (b == '\r') {
            console.column = 0;
            console.repaintPending = true;
        } else if (b == '\n') {
            LineFeed(console);
        } else {
            StoreByte(console, static_cast<char>(b));
        }
    }
    if (pairs.Pending()) StoreByte(console, ' ');  // half a character at the end shows as a blank
    return taken;
}

// The line on indented rows as wide as the window shows (a path must be read whole),
// never splitting a double-byte character.
void WriteFailureLine(HWND window, std::string_view line) {
    const LeadBytes system = SystemLeadBytes();
    for (int indent = kFirstIndent; !line.empty(); indent = kNextIndent) {
        std::size_t row = 0;
        PairToggle pairs(system);
        for (std::size_t i = 0; i < line.size() && i < static_cast<std::size_t>(kDrawnBytes - indent); ++i) {
            pairs.IsSecond(static_cast<unsigned char>(line[i]));
            if (!pairs.Pending()) row = i + 1;
        }
        if (row == 0) row = 1;  // a lead byte alone at the end of the line
        ConsoleWrite(window, std::string_view(kFailureIndent, indent));
        ConsoleWrite(window, line.substr(0, row));
        ConsoleWrite(window, "\r\n");
        line.remove_prefix(row);
    }
}

void DrawConsole(HDC dc, const LogConsole& console) {
    HFONT font = CreateConsoleFont();
    HGDIOBJ previous = SelectObject(dc, font);
    for (int i = 0; i < kVisibleRows; ++i)
        TextOutA(dc, 0, kLineHeight * i, console.ring[console.top + i], kDrawnBytes);
    SelectObject(dc, previous);
    DeleteObject(font);
    if (console.logo != nullptr) DrawLogo(dc, *console.logo, console.scrollCount);
}

}  // namespace

LogConsole::~LogConsole() {
    if (window != nullptr && ConsoleOf(window) == this) SetWindowLongPtrA(window, GWLP_USERDATA, 0);
}

void ConsoleWriteFailures(HWND window, FailureLines& failures) {
    for (const char* line = failures.Kept(); *line != 0;) {
        const char* end = std::strchr(line, '\n');
        WriteFailureLine(window, std::string_view(line, static_cast<std::size_t>(end - line)));
        line = end + 1;
    }
    failures.Forget();
}

int ConsoleOpen(LogConsole& console, HWND window) {
    console.window = window;
    for (int row = 0; row < kRingRows; ++row) BlankRow(console, row);
    console.top = 0;
    console.cursorRow = 0;
    console.column = 0;
    console.scrollCount = 0;
    console.repaintPending = true;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&console));
    return 0;
}

LogConsole* ConsoleOf(HWND window) {
    return reinterpret_cast<LogConsole*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

int ConsoleWrite(HWND window, std::string_view text) {
    LogConsole* console = ConsoleOf(window);
    if (console == nullptr) return 0;
    const std::size_t taken = WriteRing(*console, text);
    EchoLogText(text.data(), static_cast<int>(taken));
    return 0;
}

int ConsoleInvalidate(HWND window) {
    if (LogConsole* console = ConsoleOf(window)) Invalidate(*console);
    return 0;
}

bool HandleOneMessage() {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    return true;
}

int PumpOneMessage(HWND window) {
    HandleOneMessage();
    const LogConsole* console = ConsoleOf(window);
    return console != nullptr ? console->typedChar : 0;
}

int TakeTypedChar(HWND window) {
    LogConsole* console = ConsoleOf(window);
    if (console == nullptr) return 0;
    const int c = console->typedChar;
    console->typedChar = 0;
    return c;
}

// The log's bytes are in the ANSI code page: a font of that character set shows them.
HFONT CreateConsoleFont() {
    const DWORD charSet = GetACP() == 932 ? SHIFTJIS_CHARSET : DEFAULT_CHARSET;
    return CreateFontA(kLineHeight, 0, 0, 0, 400, FALSE, FALSE, FALSE, charSet, 0, 0, 0, 1, nullptr);
}

// A window without a console is only validated.
int PaintConsole(HWND window) {
    LogConsole* console = ConsoleOf(window);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (console != nullptr) DrawConsole(dc, *console);
    EndPaint(window, &ps);
    if (console != nullptr && console->repaintPending) Invalidate(*console);
    return 0;
}

LRESULT CALLBACK ConsoleWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LogConsole* console = ConsoleOf(hwnd);
    switch (msg) {
        case WM_PAINT:
            PaintConsole(hwnd);
            return 0;
        case WM_CHAR:
            if (console != nullptr) console->typedChar = static_cast<int>(wParam);
            return 0;
        case WM_CLOSE:
            if (console != nullptr) console->closeFlag = -1;
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}
