// The add tool's conversion of one page: choosing the next page, then inserting the
// preload block for its images.
#pragma once

#include <string>

#include "collect.h"
#include "encoding.h"
#include "paths.h"
#include "link_facts.h"
#include "rewrite.h"
#include "streams.h"

constexpr int kOrderSize = 64;

// What the add tool's probe learns of the page at hand on its one pass, for the
// conversion that follows: a value, made anew for each page.
struct AddPage {
    OnloadProbe onload = OnloadProbe::CannotOpen;
    PageEncoding encoding = SystemEncoding();  // from the first block the probe read
    int linksRead = -1;  // how many links the pass read into links; -1: none, the conversion collects them
    char links[kLinkRows][kValueSize];
    LinkFacts facts;  // what the link tags say beside the links: labels, rel="next" and "prev", <base>
};

// Looks for a body onLoad in the page, reading its links and rel hrefs on the same pass.
AddPage ProbeAddPage(ByteReader& in, const char* path);

// What the add tool keeps over one run.
struct AddRun {
    AddRun();
    // A dry run asks nothing and writes nothing: it says which questions it would ask
    // (taking No, as a run with no one to answer does), the images it would preload,
    // and stops before the rewrite.
    bool dryRun = false;
    // Link positions in the order they are offered, 0 to 63 at start; the accepted
    // one moves to the front, so that the next page of a series built alike offers it
    // first.
    int linkOrder[kOrderSize];
    TempNames tempNames{"addtov%d.tmp"};
    // The page's links where the probe did not read them.
    char links[kLinkRows][kValueSize];
    LinkFacts facts;
    // The chosen next page: its file next to the page, the folder of the link that
    // names it, and the sources of its images, read in its own encoding.
    std::string nextPath;
    std::string linkDir;
    PageEncoding nextEncoding = SystemEncoding();
    char images[kImageRows][kValueSize];
};

// What became of a page, by the numbers the conversion has always given.
enum class AddResult {
    Rewritten = 0,
    WouldRewrite = 2,     // a dry run stopped before the rewrite
    Unchanged = 1,        // rewritten byte for byte as it was: no body tag outside comments
    CannotRead = -1,      // the page cannot be opened
    NoLinks = -2,
    NoNextPage = -3,      // none chosen, or its file cannot be read; the user chose OK (or the page ends its series)
    Cancelled = -4,       // the same, and the user chose Cancel: the batch stops
    CannotCopy = -5,      // no temporary copy; the page is unchanged
    CannotReadCopy = -6,  // the copy cannot be read; the page is unchanged
    CannotWrite = -7,     // the page cannot be opened for writing
    WriteFailed = -8,     // a write failed: the page was put back from the copy, or
                          // the copy kept (its path printed)
};

// Converts `page`, whose probe found `probed` (a default AddPage: nothing read, the
// conversion reads what it needs). `batchNext` is the page given after it in the run,
// or null; `siteRoot` the folder that root-relative links are read against (with its
// separator), or null when the run knows none. Message boxes are owned by `window`.
AddResult ConvertPage(AddRun& run, RunStreams& streams, const char* page, const AddPage& probed, HWND window,
                      const char* batchNext = nullptr, const char* siteRoot = nullptr);

// True when TOVARINE_NEXT=ask: every page is asked about, none chosen by its links.
bool AsksForEveryPage();
