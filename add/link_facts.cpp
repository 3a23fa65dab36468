#include "link_facts.h"

#include <cstring>

#include "ascii.h"
#include "attributes.h"
#include "comments.h"
#include "letters.h"
#include "tag.h"

namespace {

// A link's text is a label only when short: more than this is read only for the
// words that begin it ("Next: ...").
constexpr std::size_t kLabelBytes = 160;

// A tag's attributes after its name, up to the ">" that ends it, which stays unread:
// the first value of each wanted one, through the one attribute reader.
void ReadWanted(TagBytes& in, LinkTagAttributes& wanted) {
    ReadAttributes(
        in, kValueSize, [&](const Attribute& a) { return wanted.RowFor(a); },
        [&](const Attribute& a) { wanted.Take(a); });
}

// True when the value, split at blanks, holds the word (in capitals; letters in any case).
bool HoldsToken(const std::string& value, const char* upper) {
    const std::size_t n = std::strlen(upper);
    for (std::size_t at = 0; at < value.size();) {
        while (at < value.size() && IsTagBlank(static_cast<unsigned char>(value[at]))) ++at;
        std::size_t end = at;
        while (end < value.size() && !IsTagBlank(static_cast<unsigned char>(value[end]))) ++end;
        bool same = end - at == n;
        for (std::size_t i = 0; same && i < n; ++i)
            same = AsciiUpper(static_cast<unsigned char>(value[at + i])) == upper[i];
        if (same) return true;
        at = end;
    }
    return false;
}

// True when the tag, with its name ahead, is a <base>.
bool IsBase(StartTag& tag) {
    unsigned char name[4];
    return tag.Name() == TagName::Other && tag.NameLength() == 4 && PeekBytes(tag.In(), name, 4) == 4 &&
           AsciiUpper(name[0]) == 'B' && AsciiUpper(name[1]) == 'A' && AsciiUpper(name[2]) == 'S' &&
           AsciiUpper(name[3]) == 'E';
}

bool IsLinkTag(TagName name) { return name == TagName::A || name == TagName::Area || name == TagName::Link; }

}  // namespace

void LinkFactsReader::Tag(StartTag& tag, int row) {
    const TagName name = tag.Name();
    if (name == TagName::A) Close();
    const bool base = !facts_.hasBase && IsBase(tag);
    const bool reads = IsLinkTag(name) || base || (row_ >= 0 && name == TagName::Img);
    if (!reads && row_ < 0) return;
    TakeTagName(tag.In(), Drop);  // the whole name: a longer one than BODY too
    LinkTagAttributes wanted;
    if (reads) {
        TagBytes bytes(tag.In(), tag.Lead());
        ReadWanted(bytes, wanted);
        if (bytes.RanToPageEnd()) return;
    }
    Note(name, base, wanted, row);
    // Read through its ">", the tag is taken whole: none of it is the link's text, and
    // nothing reads it again. A raw-text element's tag is left to the tokenizer, which
    // reads the text after it as such: its bytes come on as text, skipped here.
    TakeTagRest(tag.In(), Drop);
    if (name != TagName::RawText) return tag.Took();
    skip_ = tag.In().Position() - tag.Start();
}

void LinkFactsReader::TookLink(const LinkTagAttributes& attributes, int row) {
    Close();
    Note(TagName::A, false, attributes, row);
}

// What the tag's attributes tell.
void LinkFactsReader::Note(TagName name, bool base, const LinkTagAttributes& attributes, int row) {
    const LinkTagAttributes::Wanted &href = attributes.href, &rel = attributes.rel, &title = attributes.title,
                                    &alt = attributes.alt;
    if (base && href.Holds()) {
        facts_.hasBase = true;
        facts_.base = href.value;
    }
    if (IsLinkTag(name) && href.Holds() && rel.seen) {
        if (HoldsToken(rel.value, "NEXT")) facts_.relNext.push_back(href.value);
        if (HoldsToken(rel.value, "PREV") || HoldsToken(rel.value, "PREVIOUS"))
            facts_.relPrevious.push_back(href.value);
    }
    if (name == TagName::Img && row_ >= 0) {
        if (alt.Holds()) named_.push_back(alt.value);
        if (title.Holds()) named_.push_back(title.value);
    }
    if (name == TagName::A && row >= 0) {
        row_ = row;
        ownTitle_ = title.Holds() ? title.value : std::string();
    }
}

void LinkFactsReader::Text(const unsigned char* bytes, int n) {
    if (row_ < 0) return;
    const int skipped = skip_ < n ? static_cast<int>(skip_) : n;
    skip_ -= skipped;
    for (int i = skipped; i < n && row_ >= 0; ++i) TextByte(bytes[i]);
}

// A byte of the link's text: "</a" and a byte that ends the name end the link; any
// other end tag is no text either.
void LinkFactsReader::TextByte(unsigned char c) {
    if (inEndTag_) {
        inEndTag_ = c != '>';
        return;
    }
    if (endTag_ == 3) {
        endTag_ = 0;
        if (EndsTagName(c) || c == '/') {
            Close();
            return;
        }
        inEndTag_ = c != '>';
        return;
    }
    const bool continues = (endTag_ == 0 && c == '<') || (endTag_ == 1 && c == '/') ||
                           (endTag_ == 2 && IsAsciiLetter(c));
    if (continues) {
        if (endTag_ == 2 && AsciiUpper(c) != 'A') {
            endTag_ = 0;
            inEndTag_ = c != '>';
            return;
        }
        ++endTag_;
        return;
    }
    // What began like an end tag and is none is text.
    static const char kBegun[] = "</";
    for (int i = 0; i < endTag_; ++i) text_ += kBegun[i];
    endTag_ = 0;
    if (c == '<') {
        endTag_ = 1;
        return;
    }
    text_ += static_cast<char>(c);
    if (text_.size() > kLabelBytes) {
        text_.resize(kLabelBytes);
        cut_ = true;
    }
}

void LinkFactsReader::End() { Close(); }

// The link's label: its text's, else the first of its images' alt and title, else
// its own title's.
void LinkFactsReader::Close() {
    if (row_ < 0) return;
    LinkLabel label = LabelOf(text_.data(), static_cast<int>(text_.size()), encoding_, cut_);
    named_.push_back(ownTitle_);
    for (const std::string& named : named_)
        if (label == LinkLabel::None) label = LabelOf(named.data(), static_cast<int>(named.size()), encoding_);
    if (facts_.labels.size() <= static_cast<std::size_t>(row_)) facts_.labels.resize(static_cast<std::size_t>(row_) + 1);
    facts_.labels[static_cast<std::size_t>(row_)] = label;
    row_ = -1;
    text_.clear();
    cut_ = false;
    named_.clear();
    skip_ = 0;
    endTag_ = 0;
    inEndTag_ = false;
}
