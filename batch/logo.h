// The tool's logo: a small 16-colour picture drawn above the banner that scrolls
// away with the text.
#pragma once

#include "win32.h"

struct LogoBitmap {
    int width;
    int height;
    int colourCount;             // 16: two pixels a byte, upper four bits first
    unsigned char palette[16][3];  // red, green, blue
    const unsigned char* pixels;   // rows bottom first
};

constexpr int kLogoLeft = 8;
constexpr int kLogoTop = 6;

// Top edge of the logo after `scrolls` scroll steps; false when it is not drawn.
bool LogoTopEdge(const LogoBitmap& logo, int scrolls, int* top);

void DrawLogo(HDC dc, const LogoBitmap& logo, int scrolls);
