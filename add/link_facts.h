// What a page's link tags say beside their hrefs, read on the pass that reads the
// hrefs: the label of each link (its text, the alt or title of an image inside it, its
// own title), the hrefs whose rel names the next or the previous page, and the page's
// <base href>.
#pragma once

#include <string>
#include <vector>

#include "attributes.h"
#include "encoding.h"
#include "link_labels.h"
#include "tokenizer.h"
#include "url_text.h"

struct LinkFacts {
    std::vector<LinkLabel> labels;          // of the link rows, by row (rows past it: None)
    std::vector<std::string> relNext;       // hrefs of <link>, <a>, <area> whose rel holds "next", in page order
    std::vector<std::string> relPrevious;   // the same whose rel holds "prev" or "previous"
    bool hasBase = false;                   // the page's first <base> with an href
    std::string base;                       // its href, as the page writes it
    LinkLabel LabelOfRow(int row) const {
        return row >= 0 && row < static_cast<int>(labels.size()) ? labels[static_cast<std::size_t>(row)]
                                                                  : LinkLabel::None;
    }
};

// The attributes a link tag is read for, the first value of each, as browsers take
// it, filled from one reading of the tag's attributes.
class LinkTagAttributes {
public:
    struct Wanted {
        explicit Wanted(const char* name) : lower(name) {}
        const char* lower;  // its name in lower case
        bool seen = false;
        bool fits = true;  // a value over 257 bytes is left out whole, as the hrefs are
        char row[kValueSize];  // written by the attribute reader before it is read
        std::string value;
        bool Holds() const { return seen && fits; }
    };
    // The row for the attribute's value, or null when it is not wanted here: no name
    // wanted, or a name seen before.
    char* RowFor(const Attribute& a) {
        Wanted* wanted = Unseen(a);
        return wanted == nullptr ? nullptr : wanted->row;
    }
    // An attribute read, its value in whatever row the reading gave it.
    void Take(const Attribute& a) {
        Wanted* wanted = Unseen(a);
        if (wanted == nullptr) return;
        wanted->seen = true;
        wanted->fits = a.fits;
        wanted->value = a.value;
    }
    Wanted href{"href"}, rel{"rel"}, title{"title"}, alt{"alt"};

private:
    Wanted* Unseen(const Attribute& a) {
        for (Wanted* wanted : {&href, &rel, &title, &alt})
            if (!wanted->seen && a.Is(wanted->lower)) return wanted;
        return nullptr;
    }
};

// The reading, for a consumer of the page's tokens that reads the hrefs into rows:
// it hands on each start tag and every text.
class LinkFactsReader {
public:
    LinkFactsReader(LinkFacts& facts, const PageEncoding& encoding) : facts_(facts), encoding_(encoding) {}
    // A start tag with its name ahead; row: the link row its href took, or -1. A tag it
    // reads through its ">" it takes whole (StartTag::Took); else the reader may be left
    // inside the tag, and the caller goes back to its bookmark.
    void Tag(StartTag& tag, int row);
    // An <a> tag that the caller took whole, its attributes read once for both of
    // them; row as for Tag.
    void TookLink(const LinkTagAttributes& attributes, int row);
    // Bytes of the page as the tokenizer hands them on.
    void Text(const unsigned char* bytes, int n);
    // The page's end: a link still open ends there.
    void End();

private:
    void Note(TagName name, bool base, const LinkTagAttributes& attributes, int row);
    void Close();
    void TextByte(unsigned char c);
    LinkFacts& facts_;
    const PageEncoding& encoding_;
    int row_ = -1;                    // the link whose text is being read, or -1
    std::string text_;                // its text, up to kLabelBytes
    bool cut_ = false;                // the text went on past them
    std::vector<std::string> named_;  // its images' alt and title
    std::string ownTitle_;            // its own title
    std::int64_t skip_ = 0;           // bytes of a raw-text element's tag still to come as text
    int endTag_ = 0;                  // how far "</a" has come in the text: 0 to 3
    bool inEndTag_ = false;           // inside an end tag, up to its ">"
};
