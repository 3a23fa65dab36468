// Rewriting a page with the preload block in front of every body tag outside
// comments, and onLoad="preloadNext()" added to the tag.
#pragma once

#include <optional>

#include "encoding.h"
#include "next_page.h"
#include "paths.h"
#include "rewrite.h"
#include "streams.h"

// What the block preloads: the next page's image sources as they were read in it,
// and the folder of the link that leads there.
struct PreloadSources {
    const char* linkDir;                  // text of the page written
    const char (*images)[kValueSize];      // the sources, text of the next page
    int count;                            // how many (0 or -1: none)
    std::optional<PageEncoding> readIn;   // the next page's encoding; none: the page's own
};

// The rewrite of `page` in curDir, through a copy named by `names`.
AddResult InsertPreload(RunStreams& streams, TempNames& names, const char* page, const char* curDir,
                        const PreloadSources& sources);
