// The remove tool's probe and its rewrite that takes the preload block, applet
// elements named after the marker word and the body tags' onload attribute out.
#pragma once

// 123 a body tag carries onload after a marker comment, 1 without one before it,
// 0 no body tag carries onload, -1 the page cannot be opened.
int ProbeInstalledPreload(const char* path);

// 0 when the page was rewritten; -1 no temporary copy, -5 the copy cannot be read,
// -6 the page cannot be written, -7 a write failed (the page was put back from the
// copy, or the copy kept).
int RemovePreload(char* outPath, const char* page);

// Drops bytes up to the first of the six stop bytes outside a double-byte pair.
int SkipUntilAny(int a, int b, int c, int d, int e, int f);

// Back to the state at program start (tests).
void ResetRemovalState();
