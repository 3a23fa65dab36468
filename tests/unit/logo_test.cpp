/*
 * Checks the two tools' logo bitmaps as stored data and then as painted pixels. The first tests
 * read size, palette and packed pixels straight from each bitmap; the placement test writes lines
 * to a console window on a scripted UI, paints it and compares the framebuffer with the colours
 * decoded from the same bitmap. EntryAt is the shared decoder, so the data tests that pin its
 * results also support the placement test.
 */
#include <gtest/gtest.h>

#include <string>

#include "add/profile.h"
#include "console.h"
#include "logo.h"
#include "remove/profile.h"
#include "scripted_ui.h"

namespace {

struct ToolLogo {
    const char* tool;
    const LogoBitmap* logo;
    int width, height;
    unsigned char first[3], last[3];  // palette entries 0 and 14
};

const ToolLogo kLogos[] = {
    {"add", &kAddLogo, 80, 50, {204, 164, 252}, {252, 244, 252}},
    {"remove", &kRemoveLogo, 64, 50, {252, 4, 4}, {252, 244, 252}},
};

// Palette entry of the pixel at (x, y), y counted from the top of the picture.
int EntryAt(const LogoBitmap& logo, int x, int y) {
    const int rowBytes = logo.width / 2;
    // Rows are stored bottom-up, two pixels to a byte with the left one in the high half. In the
    // 80-wide logo, (58, 1) is byte 48 * 40 + 29; its 0xFE gives entry 15 for x = 58 and 14 for x
    // = 59.
    const unsigned char b = logo.pixels[(logo.height - 1 - y) * rowBytes + x / 2];
    return x % 2 == 0 ? b >> 4 : b & 0x0F;
}

COLORREF ColourAt(const LogoBitmap& logo, int x, int y) {
    const unsigned char* rgb = logo.palette[EntryAt(logo, x, y)];
    return RGB(rgb[0], rgb[1], rgb[2]);
}

TEST(ToolLogos, SizesAndPalettes) {
    for (const ToolLogo& t : kLogos) {
        EXPECT_EQ(t.logo->width, t.width) << t.tool;
        EXPECT_EQ(t.logo->height, t.height) << t.tool;
        EXPECT_EQ(t.logo->colourCount, 16) << t.tool;
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(t.logo->palette[0][c], t.first[c]) << t.tool;
            EXPECT_EQ(t.logo->palette[14][c], t.last[c]) << t.tool;
            EXPECT_EQ(t.logo->palette[15][c], 255) << t.tool;  // the white background
        }
    }
}

TEST(ToolLogos, AddLogoTopRows) {
    const unsigned char* topRow = kAddLogo.pixels + 49 * 40;  // stored last
    const unsigned char* secondRow = kAddLogo.pixels + 48 * 40;
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(topRow[i], 0xFF) << i;
        const unsigned char expected = i == 29 ? 0xFE : i == 30 ? 0xBC : 0xFF;
        EXPECT_EQ(secondRow[i], expected) << i;
    }
    const int entries[] = {15, 14, 11, 12};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(EntryAt(kAddLogo, 58 + k, 1), entries[k]);
}

TEST(ToolLogos, RemoveLogoUsesTheRedEntries) {
    bool used[4] = {};
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 64; ++x)
            if (int e = EntryAt(kRemoveLogo, x, y); e < 4) used[e] = true;
    for (int e = 0; e < 4; ++e) EXPECT_TRUE(used[e]) << e;
}

// The logo in the window after a number of scroll steps: every pixel of it that lies
// inside the window shows its palette colour, and from five steps on none is left.
class LogoPlacementTest : public ::testing::TestWithParam<int> {};

TEST_P(LogoPlacementTest, LogoInTheFramebuffer) {
    const int scrolls = GetParam();
    // Screen row of the logo's top after 0 to 4 scrolls: the first step moves it 7 rows, each
    // later one 13.
    const int tops[] = {6, -1, -14, -27, -40};
    for (const ToolLogo& t : kLogos) {
        ScriptedUi& ui = ScriptedUi::Install();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = ConsoleWindowProc;
        wc.lpszClassName = "logo";
        RegisterClassA(&wc);
        HWND hwnd = CreateWindowExA(0, "logo", "logo", 0, 0, 0, 384, 272, nullptr, nullptr,
                                    nullptr, nullptr);
        LogConsole console;
        ConsoleOpen(console, hwnd);
        console.logo = t.logo;
        // The first kVisibleRows line ends fill the window without scrolling; each one after that
        // scrolls once.
        for (int i = 0; i < kVisibleRows + scrolls; ++i) ConsoleWrite(hwnd, "\r\n");
        ASSERT_EQ(console.scrollCount, scrolls);
        PaintConsole(hwnd);

        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) {
                // Must come before tops is indexed, which has no entry for 5.
                if (scrolls >= 5) {
                    ASSERT_EQ(ui.PixelAt(kLogoLeft + x, y + 6), RGB(255, 255, 255)) << t.tool;
                    continue;
                }
                const int screenY = tops[scrolls] + y;
                // Rows above the window have no pixel to read: after 4 scrolls only picture rows
                // 40 to 49 remain, at screen rows 0 to 9.
                if (screenY < 0) continue;
                ASSERT_EQ(ui.PixelAt(kLogoLeft + x, screenY), ColourAt(*t.logo, x, y))
                    << t.tool << " pixel " << x << "," << y;
            }
        // Fixes the left edge at column 8 in plain numbers, since the checks through kLogoLeft
        // would move along with it.
        if (scrolls == 0) {
            EXPECT_EQ(ui.PixelAt(8, 6), ColourAt(*t.logo, 0, 0)) << t.tool;
        }
        EXPECT_EQ(ui.PixelAt(kLogoLeft - 1, 30), RGB(255, 255, 255)) << t.tool;
        EXPECT_EQ(ui.PixelAt(kLogoLeft + t.width, 30), RGB(255, 255, 255)) << t.tool;
    }
}

// The range leaves out its end, so the counts run from 0 to 5.
INSTANTIATE_TEST_SUITE_P(ScrollCounts, LogoPlacementTest, ::testing::Range(0, 6));

}  // namespace
