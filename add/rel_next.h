// The next page that a page names itself: rel="next" on a <link>, <a> or <area> tag,
// as generated documentation writes it. Such a page needs no question.
#pragma once

#include "paths.h"

struct RelNext {
    char href[kPathSize];        // the tag's href as the page writes it
    char path[kPathSize];        // the file found: the page's folder and the name that found it
    char storedName[kPathSize];  // that file's name as the file system stores it
};

// The first <link>, <a> or <area> tag of the page, outside comments and raw text,
// whose rel holds the token "next" (letters in any case) and whose href names a file
// next to the page (dir, its folder), found as a link's file is found. False when
// there is none, or the page cannot be read (whoever reads it next says so).
bool FindRelNext(const char* page, const char* dir, RelNext* found);

// True when TOVARINE_NEXT=ask: every page is asked about, as when none named its next.
bool AsksForEveryPage();
