// What a page's link tags say beside their hrefs, read on the pass that reads the
// hrefs: the label of each link (its text, the alt or title of an image inside it, its
// own title), the hrefs whose rel names the next or the previous page, and the page's
// <base href>.
#pragma once

#include <string>
#include <vector>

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

// The reading, for a consumer of the page's tokens that reads the hrefs into rows:
// it hands on each start tag and every text.
class LinkFactsReader {
public:
    LinkFactsReader(LinkFacts& facts, const PageEncoding& encoding) : facts_(facts), encoding_(encoding) {}
    // A start tag with its name ahead; row: the link row its href took, or -1. The
    // reader is left inside the tag: the caller goes back to its bookmark.
    void Tag(StartTag& tag, int row);
    // Bytes of the page as the tokenizer hands them on.
    void Text(const unsigned char* bytes, int n);
    // The page's end: a link still open ends there.
    void End();

private:
    void Close();
    void TextByte(unsigned char c);
    LinkFacts& facts_;
    const PageEncoding& encoding_;
    int row_ = -1;                    // the link whose text is being read, or -1
    std::string text_;                // its text, up to kLabelBytes
    bool cut_ = false;                // the text went on past them
    std::vector<std::string> named_;  // its images' alt and title
    std::string ownTitle_;            // its own title
    std::int64_t skip_ = 0;           // bytes of a tag read here still to come as text
    int endTag_ = 0;                  // how far "</a" has come in the text: 0 to 3
    bool inEndTag_ = false;           // inside an end tag, up to its ">"
};
