// The add tool's real window, under Wine, after a page could be neither rewritten nor
// put back: the line that says where the whole page is kept must be on the screen, as
// the log's font draws it, for a Windows program has no standard output to print it on.
// Started in a folder of its own with "page.html" as its one argument; every write
// fails from the first on.
#include <cstdio>
#include <string>
#include <windows.h>

#include "console.h"
#include "driver.h"
#include "fault_plan.h"
#include "files.h"

extern const ToolProfile kAddTool;

namespace {

constexpr char kKeptLine[] = "The whole page page.html is kept in : addtov0.tmp";

int Fail(const char* what) {
    std::printf("FAIL: %s\n", what);
    return 1;
}

// The visible row of the log (0 at the top) that holds text, or -1.
int VisibleRowWith(const LogConsole& console, const char* text) {
    for (int i = 0; i < kVisibleRows; ++i) {
        const std::string row(console.ring[console.top + i], kRowBytes);
        if (row.find(text) != std::string::npos) return i;
    }
    return -1;
}

// How many pixels of visible row i, as the screen shows it, differ from the row's text
// drawn anew with the log's font in black on white.
int PixelsUnlikeTheText(const LogConsole& console, int i) {
    const HWND window = console.window;
    RECT inside;
    GetClientRect(window, &inside);
    const int width = inside.right;
    HDC screen = GetDC(window);
    HDC shot = CreateCompatibleDC(screen), drawn = CreateCompatibleDC(screen);
    HBITMAP shotBits = CreateCompatibleBitmap(screen, width, kLineHeight);
    HBITMAP drawnBits = CreateCompatibleBitmap(screen, width, kLineHeight);
    HGDIOBJ oldShot = SelectObject(shot, shotBits), oldDrawn = SelectObject(drawn, drawnBits);
    BitBlt(shot, 0, 0, width, kLineHeight, screen, 0, kLineHeight * i, SRCCOPY);
    RECT row = {0, 0, width, kLineHeight};
    FillRect(drawn, &row, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HFONT font = CreateConsoleFont();
    HGDIOBJ oldFont = SelectObject(drawn, font);
    TextOutA(drawn, 0, 0, console.ring[console.top + i], kDrawnBytes);
    int unlike = 0;
    for (int y = 0; y < kLineHeight; ++y)
        for (int x = 0; x < width; ++x) unlike += GetPixel(shot, x, y) != GetPixel(drawn, x, y);
    SelectObject(drawn, oldFont);
    DeleteObject(font);
    SelectObject(shot, oldShot);
    SelectObject(drawn, oldDrawn);
    DeleteObject(shotBits);
    DeleteObject(drawnBits);
    DeleteDC(shot);
    DeleteDC(drawn);
    ReleaseDC(window, screen);
    return unlike;
}

// True when the row holds ink at all: a blank screen would match a blank row.
bool HasInk(HWND window, int i) {
    HDC screen = GetDC(window);
    int dark = 0;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < kLineHeight; ++y) dark += GetPixel(screen, x, kLineHeight * i + y) == 0;
    ReleaseDC(window, screen);
    return dark > 20;
}

}  // namespace

int main() {
    DeleteFileA("addtov0.tmp");
    const std::string page = "<html><body>\r\n<a href=\"next.html\">next</a>\r\n</body></html>\r\n";
    WriteFile("page.html", page);
    WriteFile("next.html", "<img src=\"a.gif\">");
    LogConsole console;  // the log stays the window's after the run
    {
        FaultPlan plan;
        plan.Fail(SysCall::Write, 1, FaultPlan::FromThenOn);
        RunBatch(kAddTool, console, GetModuleHandleA(nullptr), nullptr, SW_SHOWNORMAL);
    }
    if (ReadFile("addtov0.tmp") != page) return Fail("addtov0.tmp does not hold the whole page");
    HWND window = console.window;  // the window the run left, as its console knows it
    while (HandleOneMessage()) {
    }
    UpdateWindow(window);
    const int row = VisibleRowWith(console, kKeptLine);
    if (row < 0) return Fail("the log holds no line that says where the page is kept");
    if (!HasInk(window, row)) return Fail("the row that says where the page is kept is blank on the screen");
    const int unlike = PixelsUnlikeTheText(console, row);
    std::printf("row %d, \"%s\": %d pixels unlike the text\n", row, kKeptLine, unlike);
    return unlike == 0 ? 0 : Fail("the screen does not show the line that says where the page is kept");
}
