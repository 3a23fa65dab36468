// The next page that a page names itself: rel="next" on a <link>, <a> or <area> tag,
// as generated documentation writes it. Such a page needs no question.
#pragma once

#include "encoding.h"
#include "paths.h"
#include "streams.h"
#include "tokenizer.h"
#include "url_text.h"

struct RelNext {
    char href[kValueSize];   // the tag's href as the page writes it
    std::string path;        // the file found: the page's folder and the name that found it
    std::string storedName;  // that file's name as the file system stores it
};

// What a look for the page's own next page found.
enum class RelNextSearch {
    NotNamed,  // no rel="next" href names a file
    Named,     // the first that does is in *found
    Unread,    // the page could not be read to its end (the reader reported it): no
               // answer, as a whole read might give another
};

// What a page's <link>, <a> and <area> tags (outside comments and raw text) say of
// its neighbours, whether or not their files are there: a tag with an href whose rel
// holds "next", and one whose rel holds "prev" or "previous".
struct RelNames {
    bool next = false;
    bool previous = false;
};

// The first <link>, <a> or <area> tag of the page, outside comments and raw text,
// whose rel holds the token "next" (letters in any case) and whose href names a file
// next to the page (dir, its folder), found as a link's file is found. The page is
// read through `in`. With names, what the page's tags name, as far as it read: when it
// finds none, all of it.
RelNextSearch FindRelNext(ByteReader& in, const char* page, const char* dir, RelNext* found,
                          RelNames* names = nullptr);

// A page's rel="next" hrefs in page order, as FindRelNext reads them, read on the
// probe's pass, and whether a tag names the previous page. Complete: the pass read
// the whole page as FindRelNext would; else the rows are only the first of them, the
// previous page is told only of the tags before, and the page is read again.
constexpr int kRelNextRows = 8;
struct RelNextHrefs {
    int count = 0;
    bool complete = false;
    bool namesPrevious = false;
    char href[kRelNextRows][kValueSize];
};

// The page's next page from what its probe's pass read: the first row whose href
// names a file; when none does and the rows are not all, FindRelNext through `in`.
// names as FindRelNext gives them; with complete rows, from those.
RelNextSearch NamedRelNext(ByteReader& in, const RelNextHrefs& read, const char* page, const char* dir,
                           const PageEncoding& encoding, RelNext* found, RelNames* names = nullptr);

// Reads a <link>, <a> or <area> tag as FindRelNext does, with its name ahead: true
// when its rel holds "next", its href (as the page writes it, at most 257 bytes) then
// in href. *previous: it is such a tag with an href, whose rel holds "prev" or
// "previous". The reader stops at the tag's end.
bool ReadRelNextTag(StartTag& tag, char (&href)[kValueSize], bool* previous);

// True when TOVARINE_NEXT=ask: every page is asked about, as when none named its next.
bool AsksForEveryPage();
