/*
 * Exercises the log console of a window: a ring of fixed-width rows, of which 18 are visible, plus
 * a typed-character latch, a close flag and an optional logo. Text enters through ConsoleWrite and
 * ConsoleWriteFailures, and messages enter through the pump. The tests then look at both ends: the
 * console's own rows and counters, and what the scripted UI recorded as log, text calls, paints
 * and pixels. The calls take a window handle and find the console from it, so ConsoleOpen must
 * join the two first.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console.h"
#include "failures.h"
#include "files.h"
#include "logo.h"
#include "scripted_ui.h"
#include "test_system.h"

namespace {

class ConsoleTest : public ::testing::Test {
protected:
    // The class has to be registered before the window can be created, and the window must exist
    // before ConsoleOpen ties the console to it.
    void SetUp() override {
        ui = &ScriptedUi::Install();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = ConsoleWindowProc;
        wc.lpszClassName = "test";
        RegisterClassA(&wc);
        hwnd = CreateWindowExA(0, "test", "test", 0, 0, 0, 384, 272, nullptr, nullptr, nullptr,
                               nullptr);
        ConsoleOpen(console, hwnd);
    }
    // Some tests switch to code page 932; the reset keeps that from reaching the next test.
    void TearDown() override { UseAnsiCodePage(0); }

    void Write(const std::string& s) { ConsoleWrite(hwnd, s); }
    // Visible line i (0..17) without its trailing blanks.
    std::string Line(int i) const { return Trim(console.ring[console.top + i]); }
    // A row has no terminating NUL, so its length is given. For a row of blanks find_last_not_of
    // returns npos, npos + 1 wraps to 0, and the result is empty.
    static std::string Trim(const char* row) {
        std::string s(row, kRowBytes);
        return s.erase(s.find_last_not_of(' ') + 1);
    }

    ScriptedUi* ui;
    HWND hwnd;
    LogConsole console;
};

// Carriage return and line feed act separately. A lone LF moves down and keeps the column, so "cd"
// starts at column 2; a lone CR goes back to column 0 and later bytes overwrite, so "XY" leaves
// "cdef" standing.
TEST_F(ConsoleTest, LinesCarriageReturnsAndLineFeeds) {
    struct Case {
        std::string text;
        std::string line0, line1;
    } cases[] = {
        {"abc\r\nde\r\n", "abc", "de"},
        {"ab\ncd", "ab", "  cd"},
        {"abcdef\rXY\r\n", "XYcdef", ""},
        {"a\x01\x1b" "b", "a\x01\x1b" "b", ""},  // other controls are stored as they are
    };
    for (const Case& c : cases) {
        ConsoleOpen(console, hwnd);
        Write(c.text);
        EXPECT_EQ(Line(0), c.line0) << c.text;
        EXPECT_EQ(Line(1), c.line1) << c.text;
    }
}

TEST_F(ConsoleTest, FiveEmptyLinesLeaveTheCursorOnTheSixth) {
    for (int i = 0; i < 5; ++i) Write("\r\n");
    EXPECT_EQ(console.cursorRow, 5);
    EXPECT_EQ(console.column, 0);
    EXPECT_EQ(console.scrollCount, 0);
}

// Eighteen line feeds only move the cursor, from row 0 to row 18, just below the visible rows.
// From the 19th on, each feed is a scroll step that moves the top row and leaves a blank row under
// the visible ones.
TEST_F(ConsoleTest, ScrollingThroughTheRing) {
    for (int i = 0; i < 18; ++i) Write("L" + std::to_string(i) + "\r\n");
    EXPECT_EQ(console.cursorRow, 18);
    EXPECT_EQ(console.top, 0);
    Write("L18\r\n");  // the 19th line feed: first scroll step
    EXPECT_EQ(console.top, 1);
    EXPECT_EQ(console.scrollCount, 1);
    EXPECT_EQ(Trim(console.ring[19]), "");
    EXPECT_EQ(Line(0), "L1");
    EXPECT_EQ(Line(17), "L18");
    for (int i = 19; i < 36; ++i) Write("L" + std::to_string(i) + "\r\n");
    // The 36th line feed: the 18th step moves rows 18..35 to 0..17.
    EXPECT_EQ(console.top, 0);
    // The count of scroll steps runs on when the top row returns to 0.
    EXPECT_EQ(console.scrollCount, 18);
    EXPECT_EQ(Trim(console.ring[18]), "");
    EXPECT_EQ(Line(0), "L18");
    EXPECT_EQ(Line(17), "L35");
    for (int i = 36; i < 200; ++i) Write("L" + std::to_string(i) + "\r\n");
    EXPECT_EQ(Line(17), "L199");
    EXPECT_LE(console.top + 18, 35);
}

TEST_F(ConsoleTest, LongLinesNeverLeaveTheirRow) {
    Write(std::string(300, 'x') + "\r\nnext");
    EXPECT_EQ(Line(0), std::string(kRowBytes, 'x'));
    EXPECT_EQ(Line(1), "next");
    for (int i = 0; i < 60; ++i) Write(std::string(100, 'y') + "\r\n");  // at the ring's last row
    Write(std::string(100, 'z'));  // into the row being written, the ring's last
    // A byte past a row would land in the next row or, past the last, in the state
    // that follows the ring.
    for (int r = 0; r < kRingRows; ++r) {
        const std::string row(console.ring[r], kRowBytes);
        EXPECT_TRUE(row == std::string(kRowBytes, 'y') || row == std::string(kRowBytes, 'z') ||
                    row == std::string(kRowBytes, ' '))
            << r << ": " << row;
    }
    // The cursor row is counted from the top row and stays at 18 once scrolling has begun. The
    // ring row being written is then top + 18, which may not pass 35, the last one.
    EXPECT_EQ(console.cursorRow, 18);
    EXPECT_GE(console.top, 0);
    EXPECT_LE(console.top + 18, 35);
    // The column counts bytes past the row's width too, although they are not stored.
    EXPECT_EQ(console.column, 100);
}

TEST_F(ConsoleTest, DoubleByteCharactersAreDropped) {
    UseAnsiCodePage(932);
    struct Case {
        std::string_view text;
        std::string line;
    } cases[] = {
        {"C:\\\x95\\\x88\xEA\\", "C:\\\\"},
        {{"\x95\\", 1}, " "},   // half a character leaves a blank
        {"\x95\\", ""},
        {"a\x95", "a "},
        {{"  \0 x", 5}, "  "},  // a NUL ends the text
    };
    for (const Case& c : cases) {
        ConsoleOpen(console, hwnd);
        ConsoleWrite(hwnd, c.text);
        // One byte more than the expected text is compared: the blank after it shows that nothing
        // else was stored. The column check below shows that a dropped pair takes up no column.
        EXPECT_EQ(std::string(console.ring[0], c.line.size() + 1),
                  c.line + std::string(1, ' '))
            << c.text;
        EXPECT_EQ(console.column, static_cast<int>(c.line.size())) << c.text;
    }
}

// A failure is printed at once, and shown in the log only when asked for, on rows of
// its own that the window shows whole: a long path goes on over indented rows, and
// no row ends inside a double-byte character.
TEST_F(ConsoleTest, FailuresOnRowsOfTheirOwn) {
    // The folder is 64 bytes long, which forces a break. The first row holds 4 blanks, 22 bytes of
    // message and 40 of the path, 66 in all; the second failure has 36 bytes of message, leaving
    // room for 26.
    const std::string folder = "/home/user/site/photos/" + std::string(40, 'x') + "/";
    StdoutCapture printed;
    FailureLines failures;
    Write("  p1.html");
    failures.Report("\nCannot open RD file : %s\n", (folder + "a").c_str());
    failures.Report("The whole page %s is kept in : %s\n", "p1.html", (folder + "addtov0.tmp").c_str());
    EXPECT_EQ(printed.Take(), "\nCannot open RD file : " + folder + "a\n" + "The whole page p1.html is kept in : " +
                                  folder + "addtov0.tmp\n");
    // Reporting alone must not touch the log, or the failure would land in the middle of the
    // unfinished "p1.html" row.
    EXPECT_EQ(ui->log, "  p1.html");
    Write(" (no convert)\r\n");
    ConsoleWriteFailures(hwnd, failures);
    const std::string rows[] = {
        "  p1.html (no convert)",
        "    Cannot open RD file : " + folder.substr(0, 40),
        "      " + folder.substr(40) + "a",
        "    The whole page p1.html is kept in : " + folder.substr(0, 26),
        "      " + folder.substr(26) + "addtov0.tmp",
        "",
    };
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Line(i), rows[i]) << i;
    for (int i = 0; i < 5; ++i) EXPECT_LE(Line(i).size(), static_cast<std::size_t>(kDrawnBytes)) << i;
    ConsoleWriteFailures(hwnd, failures);  // each failure is shown once
    EXPECT_EQ(Line(5), "");

    UseAnsiCodePage(932);
    ui->log.clear();
    std::string name;
    for (int i = 0; i < 40; ++i) name += "\x95\x5C";  // 表 forty times
    failures.Report("Cannot open WR file : %s\n", name.c_str());
    ConsoleWriteFailures(hwnd, failures);
    printed.Take();
    // Rows are taken from the UI's log because the ring drops double-byte characters. The name
    // consists of two-byte pairs only, so an odd number of name bytes in a row would mean a split
    // pair.
    for (std::size_t at = 0, end; at < ui->log.size(); at = end + 2) {
        end = ui->log.find("\r\n", at);
        const std::string row = ui->log.substr(at, end - at);
        const std::size_t text = row.find("\x95");
        if (text != std::string::npos) {
            EXPECT_EQ((row.size() - text) % 2, 0u) << row;
        }
    }
}

// The latch holds a single character: pumping reports it without clearing it, a newer key replaces
// it, and only TakeTypedChar empties it. A second close request leaves the flag at -1, neither
// counted nor toggled.
TEST_F(ConsoleTest, TypedCharacterLatchAndCloseFlag) {
    PostInputMessage(hwnd, WM_CHAR, 't');
    EXPECT_EQ(PumpOneMessage(hwnd), 't');
    EXPECT_EQ(PumpOneMessage(hwnd), 't');  // stays until taken
    PostInputMessage(hwnd, WM_CHAR, 'a');
    PostInputMessage(hwnd, WM_CHAR, 'b');
    PumpOneMessage(hwnd);
    PumpOneMessage(hwnd);
    EXPECT_EQ(TakeTypedChar(hwnd), 'b');  // only the later one
    EXPECT_EQ(TakeTypedChar(hwnd), 0);
    EXPECT_EQ(PumpOneMessage(hwnd), 0);

    PostInputMessage(hwnd, WM_CLOSE, 0);
    PostInputMessage(hwnd, WM_CLOSE, 0);
    PumpOneMessage(hwnd);
    EXPECT_EQ(console.closeFlag, -1);
    PumpOneMessage(hwnd);
    EXPECT_EQ(console.closeFlag, -1);
}

TEST_F(ConsoleTest, PaintDrawsEighteenRowsOfSixtySixBytes) {
    ConsoleWrite(hwnd, "row0\r\n");
    std::string wide(kRowBytes, 'w');
    ConsoleWrite(hwnd, wide.c_str());
    ui->textCalls.clear();
    PaintConsole(hwnd);
    ASSERT_EQ(ui->textCalls.size(), 18u);
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(ui->textCalls[i].x, 0);
        EXPECT_EQ(ui->textCalls[i].y, 13 * i);
        EXPECT_EQ(ui->textCalls[i].text.size(), 66u);
    }
    EXPECT_EQ(ui->textCalls[0].text.substr(0, 5), "row0 ");
    EXPECT_EQ(ui->textCalls[1].text, std::string(66, 'w'));  // bytes 66 and 67 never show
}

TEST_F(ConsoleTest, LineFeedsAskForOneRepaintServedByThePump) {
    // Pumps until the first paint has been served, so that the baseline count below includes it.
    while (PumpOneMessage(hwnd), ui->paints == 0) {}
    const int before = ui->paints;
    ConsoleWrite(hwnd, "a\r\nb\r\nc\r\n");
    // The flag is already down when the write returns, and three line feeds in one write add up to
    // a single paint.
    EXPECT_FALSE(console.repaintPending);
    PumpOneMessage(hwnd);
    EXPECT_EQ(ui->paints, before + 1);
    PumpOneMessage(hwnd);
    EXPECT_EQ(ui->paints, before + 1);  // nothing left to paint
}

// Each window's log is its own console's; a window whose console has gone is written
// to by nobody, paints no text, and its keys and close requests reach no console.
TEST_F(ConsoleTest, EachWindowReachesItsOwnConsole) {
    HWND other = CreateWindowExA(0, "test", "other", 0, 0, 0, 384, 272, nullptr, nullptr, nullptr, nullptr);
    {
        // The inner block ends this console's life while its window lives on, which is the state
        // the checks after it need.
        LogConsole second;
        ConsoleOpen(second, other);
        ConsoleWrite(other, "other");
        ConsoleWrite(hwnd, "mine");
        EXPECT_EQ(ConsoleOf(other), &second);
        EXPECT_EQ(Trim(second.ring[0]), "other");
        EXPECT_EQ(Line(0), "mine");
    }
    EXPECT_EQ(ConsoleOf(other), nullptr);
    EXPECT_EQ(ConsoleOf(hwnd), &console);
    ui->log.clear();
    ConsoleWrite(other, "gone\r\n");
    EXPECT_EQ(ui->log, "");
    ui->textCalls.clear();
    PaintConsole(other);
    EXPECT_TRUE(ui->textCalls.empty());
    PostInputMessage(other, WM_CHAR, 'x');
    PostInputMessage(other, WM_CLOSE, 0);
    EXPECT_EQ(PumpOneMessage(other), 0);
    EXPECT_EQ(PumpOneMessage(hwnd), 0);
    EXPECT_EQ(console.closeFlag, 0);
    EXPECT_EQ(Line(0), "mine");
}

TEST_F(ConsoleTest, DestroyPostsQuit) {
    ConsoleWindowProc(hwnd, WM_DESTROY, 0, 0);
    MSG m;
    // WM_QUIT belongs to the thread's queue and to no window, hence the null handle.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
}

// A 4 x 2 logo: top row (stored last) 0,1,2,3; bottom row (stored first) 15,15,14,14.
const unsigned char kTinyPixels[] = {0xFF, 0xEE, 0x01, 0x23};
// Each pixel byte holds two palette indices, high half first: 0x23 is index 2, then 3. A height
// other than 2 doesn't match the pixels and serves placement only.
LogoBitmap TinyLogo(int height) {
    LogoBitmap logo{4, height, 16, {}, kTinyPixels};
    for (int i = 0; i < 16; ++i) {
        logo.palette[i][0] = static_cast<unsigned char>(10 * i);
        logo.palette[i][1] = 1;
        logo.palette[i][2] = 2;
    }
    return logo;
}

// Unscrolled, the logo's top is at 6. After n steps it is at 12 - 13 * n: 4 steps give -40, so 10
// of the 50 lines still show, while 5 would give -53, wholly above the window.
TEST(LogoPlacement, TopEdgeForScrollCounts) {
    LogoBitmap logo = TinyLogo(50);
    struct Case {
        int scrolls;
        bool drawn;
        int top;
    } cases[] = {{0, true, 6}, {1, true, -1}, {2, true, -14}, {3, true, -27},
                 {4, true, -40}, {5, false, 0}, {17, false, 0}, {18, false, 0}};
    for (const Case& c : cases) {
        int top = 0;
        EXPECT_EQ(LogoTopEdge(logo, c.scrolls, &top), c.drawn) << c.scrolls;
        if (c.drawn) { EXPECT_EQ(top, c.top) << c.scrolls; }
    }
}

TEST_F(ConsoleTest, LogoIsDrawnAfterTheTextTopRowLast) {
    static const unsigned char pixels[] = {0xFF, 0xEE, 0x01, 0x23};
    // Static, because the console keeps a pointer to the logo and outlives the test body.
    static LogoBitmap logo{4, 2, 16, {}, pixels};
    for (int i = 0; i < 16; ++i) logo.palette[i][0] = static_cast<unsigned char>(10 * i);
    console.logo = &logo;
    PaintConsole(hwnd);
    // The logo's left edge is at x = 8 and its top at y = 6. Pixel (11, 6) is the fourth of the
    // top row, index 3, whose first palette byte is 30; (12, 6) lies just right of the logo and
    // keeps the white background.
    EXPECT_EQ(ui->PixelAt(8, 6), RGB(0, 0, 0));
    EXPECT_EQ(ui->PixelAt(11, 6), RGB(30, 0, 0));
    EXPECT_EQ(ui->PixelAt(8, 7), RGB(150, 0, 0));
    EXPECT_EQ(ui->PixelAt(11, 7), RGB(140, 0, 0));
    EXPECT_EQ(ui->PixelAt(12, 6), RGB(255, 255, 255));
}

}  // namespace
