// The remove tool's probe and its rewrite that takes out what the add tool wrote and
// nothing else: its preload blocks, applet elements named after the marker word, and
// its call in body tags' onload attributes.
#pragma once

#include "encoding.h"
#include "rewrite.h"
#include "streams.h"

// What the probe answers, by the numbers it has always given.
enum class PreloadProbe {
    Unreadable = -2,          // in an encoding that no byte scanner reads (nothing printed)
    NotReadWhole = -3,        // opened, but a read of it failed (the message is printed)
    CannotOpen = -1,          // the page cannot be opened (the message is printed)
    None = 0,         // nothing of ours: no block or applet, so no onload call of ours either
    OurBlock = 123,   // a preload block or a marker-word applet of ours
};
// Reads the page through `in` as the rewrite would, up to the first thing of ours;
// *encoding receives what its first block says.
PreloadProbe ProbeInstalledPreload(ByteReader& in, const char* path, PageEncoding* encoding);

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
// The rewrite of `page`, through a copy in its folder named by `names`.
RemoveResult RemovePreload(RunStreams& streams, TempNames& names, const char* page);
