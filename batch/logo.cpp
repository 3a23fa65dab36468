/*
 * Paints the logo pixel by pixel over the log's text, at a height worked out from the scroll
 * count, or not at all once that count is too high.
 */
#include "logo.h"

#include "console.h"

bool LogoTopEdge(const LogoBitmap& logo, int scrolls, int* top) {
    if (scrolls >= kVisibleRows || kLineHeight * scrolls >= kLogoTop + logo.height) return false;
    int lifted = kLineHeight * scrolls - kLogoTop;
    *top = kLogoTop - (lifted > 0 ? lifted : 0);
    return true;
}

namespace {

// Two pixels a byte, the left one in the upper four bits: both logos have 16 colours.
int PixelAt(const LogoBitmap& logo, int storedRow, int x) {
    // An odd width pads the row's last byte: 5 pixels take 3 bytes, and x = 4 is the upper half of
    // the third.
    const unsigned char b = logo.pixels[storedRow * ((logo.width + 1) / 2) + x / 2];
    return (x % 2 == 0) ? (b >> 4) : (b & 0x0F);
}

}  // namespace

void DrawLogo(HDC dc, const LogoBitmap& logo, int scrolls) {
    int y0;
    if (!LogoTopEdge(logo, scrolls, &y0)) return;
    for (int i = 0; i < logo.height; ++i) {
        const int storedRow = logo.height - 1 - i;
        for (int j = 0; j < logo.width; ++j) {
            const unsigned char* rgb = logo.palette[PixelAt(logo, storedRow, j)];
            SetPixelV(dc, kLogoLeft + j, y0 + i, RGB(rgb[0], rgb[1], rgb[2]));
        }
    }
}
