// The add tool's conversion of one page: choosing the next page, then inserting the
// preload block for its images.
#pragma once

constexpr int kOrderSize = 64;
// Link positions in the order they are offered; the accepted one moves to the front.
extern int LinkOrder[kOrderSize];

// Sets LinkOrder to 0, 1, ..., 63.
void ResetLinkOrder();

// 0 when the page was rewritten; -1 the page cannot be read, -2 it has no links,
// -3 / -4 no next page (the user chose OK / Cancel), -5 / -6 / -7 the rewrite could
// not start, -8 a write failed and the page was put back.
int ConvertPage(char* outPath, const char* page);
