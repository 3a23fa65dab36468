// Rewriting a page with the preload block in front of every body tag outside
// comments, and onLoad="preloadNext()" added to the tag.
#pragma once

#include <optional>

#include "encoding.h"
#include "next_page.h"

// The rewrite, with the next page's m image sources in ImageTable (m may be 0 or -1),
// read in the encoding sourcesReadIn (the page's own when none is given).
AddResult InsertPreload(char* outPath, const char* page, const char* curDir, const char* linkDir,
                        int m, const std::optional<PageEncoding>& sourcesReadIn = std::nullopt);

// Back to the state at program start (tests).
void ResetInsertState();
