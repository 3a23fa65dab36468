#include "link_facts.h"

#include <cstring>

#include "ascii.h"
#include "comments.h"
#include "letters.h"
#include "tag.h"

namespace {

// A link's text is a label only when short: more than this is read only for the
// words that begin it ("Next: ...").
constexpr std::size_t kLabelBytes = 160;

// One attribute of a tag: its first value only, as browsers take it.
struct Attribute {
    explicit Attribute(const char* name) : upper(name) {}
    const char* upper;  // its name in capitals
    bool seen = false;
    bool fits = true;  // a value over 257 bytes is left out whole, as the hrefs are
    std::string value;
    void Put(int c) {
        fits = fits && value.size() < static_cast<std::size_t>(kValueSize - 1);
        if (fits) value += static_cast<char>(c);
    }
    bool Holds() const { return seen && fits; }
};

// The bytes that end names and values ("=", "/", ">", blanks, quotes) all lie below
// 0x40, where no encoding of the scanners has a second byte of a pair.
bool EndsAttributeName(int c) { return c == -1 || IsTagBlank(c) || c == '/' || c == '>' || c == '='; }

void SkipTagBlanks(TagBytes& in) {
    while (IsTagBlank(in.Peek())) in.Advance();
}

// After "=" and the blanks that follow it: the value, through its closing quote when
// it begins with one, else up to a blank or the tag's end.
void ReadValue(TagBytes& in, Attribute* into) {
    const int quote = in.Peek();
    if (quote == '"' || quote == '\'') {
        in.Advance();
        for (int c = in.Advance(); c != -1 && c != quote; c = in.Advance())
            if (into != nullptr) into->Put(c);
        return;
    }
    for (int c = in.Peek(); c != -1 && !IsTagBlank(c); c = in.Peek()) {
        in.Advance();
        if (into != nullptr) into->Put(c);
    }
}

// The attribute among `wanted` that the name (in capitals, `length` bytes) is.
Attribute* Wanted(const char* name, int length, Attribute* wanted, int count) {
    for (int i = 0; i < count; ++i)
        if (static_cast<int>(std::strlen(wanted[i].upper)) == length && std::strcmp(name, wanted[i].upper) == 0)
            return wanted[i].seen ? nullptr : &wanted[i];  // only the first counts
    return nullptr;
}

// A tag's attributes after its name, up to the ">" that ends it, which stays unread:
// the first value of each wanted one.
void ReadAttributes(TagBytes& in, Attribute* wanted, int count) {
    for (;;) {
        while (IsTagBlank(in.Peek()) || in.Peek() == '/') in.Advance();
        if (in.Peek() == -1) return;
        char name[6] = "";
        int length = 0;
        do {  // the first byte belongs to the name, "=" too
            const int c = in.Advance();
            if (length < 5) name[length] = static_cast<char>(AsciiUpper(c));
            ++length;
        } while (!EndsAttributeName(in.Peek()));
        name[length < 5 ? length : 5] = 0;
        Attribute* into = length <= 5 ? Wanted(name, length, wanted, count) : nullptr;
        if (into != nullptr) into->seen = true;
        SkipTagBlanks(in);
        if (in.Peek() != '=') continue;
        in.Advance();
        SkipTagBlanks(in);
        ReadValue(in, into);
    }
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
    tag.TakeName(Drop);
    Attribute wanted[] = {Attribute("HREF"), Attribute("REL"), Attribute("TITLE"), Attribute("ALT")};
    const Attribute &href = wanted[0], &rel = wanted[1], &title = wanted[2], &alt = wanted[3];
    if (reads) {
        TagBytes bytes(tag.In(), tag.Lead());
        ReadAttributes(bytes, wanted, 4);
        if (bytes.RanToPageEnd()) return;
    }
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
    // The tag comes on as text, from its "<" through its ">": none of it is the link's text.
    if (row_ >= 0) {
        TakeTagRest(tag.In(), tag.Lead(), Drop);
        skip_ = tag.In().Position() - tag.Start();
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
