// The add tool's conversion of one page: choosing the next page, then inserting the
// preload block for its images.
#pragma once

#include <string>

#include "collect.h"
#include "encoding.h"
#include "paths.h"
#include "rel_next.h"
#include "rewrite.h"
#include "streams.h"

constexpr int kOrderSize = 64;

// What the add tool learns of the page at hand, from its probe to its rewrite.
struct AddPage {
    PageEncoding encoding = SystemEncoding();  // from the first block the probe read
    int linksRead = -1;  // how many links the probe's pass read into links; -1: none
    char links[kLinkRows][kValueSize];
    RelNextHrefs relNext;  // the rel="next" hrefs the probe's pass read; none, not complete
    // The chosen next page: its file next to the page, the folder of the link that
    // names it, and the sources of its images, read in its own encoding.
    std::string nextPath;
    std::string linkDir;
    PageEncoding nextEncoding = SystemEncoding();
    char images[kImageRows][kValueSize];
};

// What the add tool keeps over one run.
struct AddRun {
    AddRun();
    // Link positions in the order they are offered, 0 to 63 at start; the accepted
    // one moves to the front, so that the next page of a series built alike offers it
    // first.
    int linkOrder[kOrderSize];
    TempNames tempNames{"addtov%d.tmp"};
    AddPage page;
};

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

// Converts `page` (its links and rel="next" hrefs are those that run.page holds from
// the probe's pass, when it read them; they are read again otherwise). Message boxes are owned by
// `window`.
AddResult ConvertPage(AddRun& run, RunStreams& streams, const char* page, HWND window);
