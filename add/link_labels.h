// The labels a site's navigation gives its links ("Next", "次へ", "»", "Index" ...):
// one table of them, read as a visitor reads the link, whatever the page's encoding.
#pragma once

#include "encoding.h"

// What a link's label says of the page it leads to.
enum class LinkLabel : unsigned char {
    None,      // nothing a navigation says: a title, a thumbnail, a number
    Next,      // the next page
    Previous,  // the page before
    Other,     // another place of the site: its index, contents, home
    ByDate,    // "Newer", "Older": a page by its date, which a site may put before or
               // after this one in its reading order, so it says neither
};

// What the text says, written in the page's encoding (n bytes; references such as
// "&raquo;" decoded): one of the table's labels, its letters in any case, with blanks
// and punctuation around and between its words aside, alone or beside one of its
// arrows; an arrow alone; or "Next:" (or "Previous:") before a title. `cut`: the text
// went on past these bytes, so that only a label that begins it can be told.
LinkLabel LabelOf(const char* text, int n, const PageEncoding& encoding, bool cut = false);
