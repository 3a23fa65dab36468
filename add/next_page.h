// The add tool's conversion of one page: choosing the next page, then inserting the
// preload block for its images.
#pragma once

constexpr int kOrderSize = 64;
// Link positions in the order they are offered; the accepted one moves to the front.
extern int LinkOrder[kOrderSize];

// Sets LinkOrder to 0, 1, ..., 63.
void ResetLinkOrder();

// What became of a page, by the numbers the conversion has always given.
enum class AddResult {
    Rewritten = 0,
    Unchanged = 1,        // rewritten byte for byte as it was: no body tag outside comments
    CannotRead = -1,      // the page cannot be opened
    NoLinks = -2,
    NoNextPage = -3,      // none accepted, or its file not found; the user chose OK
    Cancelled = -4,       // the same, and the user chose Cancel: the batch stops
    CannotCopy = -5,      // no temporary copy; the page is unchanged
    CannotReadCopy = -6,  // the copy cannot be read; the page is unchanged
    CannotWrite = -7,     // the page cannot be opened for writing
    WriteFailed = -8,     // a write failed: the page was put back from the copy, or
                          // the copy kept (its path printed)
};

AddResult ConvertPage(char* outPath, const char* page);
