// The remove tool's probe and its rewrite that takes the preload block, applet
// elements named after the marker word and the onload attribute that the add tool
// put on body tags out.
#pragma once

// What the probe answers, by the numbers it has always given.
enum class PreloadProbe {
    CannotOpen = -1,          // the page cannot be opened (the message is printed)
    None = 0,                 // no body tag carries onload
    Onload = 1,               // a body tag carries onload, no marker comment before it
    OnloadAfterMarker = 123,  // a body tag carries onload after a marker comment
};
PreloadProbe ProbeInstalledPreload(const char* path);

// What became of a page, by the numbers the removal has always given.
enum class RemoveResult {
    Rewritten = 0,
    Unchanged = 1,        // rewritten byte for byte as it was: nothing of ours in it
    CannotCopy = -1,      // no temporary copy; the page is unchanged
    CannotReadCopy = -5,  // the copy cannot be read; the page is unchanged
    CannotWrite = -6,     // the page cannot be opened for writing
    WriteFailed = -7,     // a write failed: the page was put back from the copy, or
                          // the copy kept (its path printed)
};
RemoveResult RemovePreload(char* outPath, const char* page);

// Drops bytes up to the first of the six stop bytes outside a double-byte pair.
int SkipUntilAny(int a, int b, int c, int d, int e, int f);

// Back to the state at program start (tests).
void ResetRemovalState();
