#include "collect.h"

#include <cstring>

#include "codepage.h"
#include "console.h"
#include "rel_next.h"
#include "scan.h"
#include "streams.h"

namespace {

bool IsSeparator(int c) { return IsAttributeBlank(c) || c == ',' || c == ':' || c == ';' || c == '='; }
bool IsValueEnd(int c) { return IsAttributeBlank(c) || c == ';' || c == '"'; }
// A name is whole when a blank or "=" follows it: "src" is no "srcset".
bool EndsName(int c) { return IsAttributeBlank(c) || c == '='; }

// A page as the collectors read a tag's attributes from it. It notes whether a "<"
// was among the bytes taken: where the probe reads along, it would have read markup
// there.
class TagReader {
public:
    TagReader(ByteReader& in, const LeadBytes& lead) : in_(in), lead_(lead) {}
    // The tag's first bytes were taken already by another reader, which kept them:
    // they are read again first.
    TagReader(ByteReader& in, const LeadBytes& lead, const unsigned char* taken, int n)
        : in_(in), lead_(lead), again_(taken), againLeft_(n) {}
    int Peek() const { return againLeft_ > 0 ? *again_ : in_.Peek(); }
    int Advance() {
        int c;
        if (againLeft_ > 0) {
            c = *again_++;
            --againLeft_;
        } else {
            c = in_.Advance();
        }
        lessThanTaken_ = lessThanTaken_ || c == '<';
        return c;
    }
    // Letters only: no "<" among them.
    bool TakeLetters(const char* upper) { return ::TakeLetters(*this, upper); }
    bool LessThanTaken() const { return lessThanTaken_; }
    const LeadBytes& Lead() const { return lead_; }

private:
    ByteReader& in_;
    const LeadBytes& lead_;
    const unsigned char* again_ = nullptr;
    int againLeft_ = 0;
    bool lessThanTaken_ = false;
};

void SkipBlanks(TagReader& in) {
    while (IsAttributeBlank(in.Peek())) in.Advance();
}
void SkipSeparators(TagReader& in) {
    while (IsSeparator(in.Peek())) in.Advance();
}

int ReadValue(TagReader& in, char* row, int size) {
    SkipSeparators(in);
    bool doubleQuoted = false, singleQuoted = false;
    if (in.Peek() == '"') {
        in.Advance();
        doubleQuoted = true;
    }
    if (in.Peek() == '\'') {
        in.Advance();
        singleQuoted = true;
    }
    const bool quoted = doubleQuoted || singleQuoted;
    int held = 0;
    bool fits = true;
    PairToggle pairs(in.Lead());
    for (int c = in.Peek(); c != -1; c = in.Peek()) {
        const bool second = pairs.IsSecond(c);
        // ">" ends an unquoted value and stays: it ends the tag as well.
        if (!second && !quoted && c == '>') break;
        in.Advance();
        const bool ends = doubleQuoted ? c == '"' : singleQuoted ? c == '\'' : IsValueEnd(c);
        if (!second && !pairs.Pending() && ends) break;
        // A value that does not fit is read to its end all the same, and dropped whole.
        fits = fits && held < size - 1;
        if (fits) row[held++] = static_cast<char>(c);
    }
    row[fits ? held : 0] = 0;
    return fits ? held + 1 : -1;
}

// What a collector looks for: the tag's name after its first letter, whether a blank
// must follow it, the attribute's name, and the table with its limit.
struct TagRule {
    char letter;
    const char* restOfName;
    bool blankAfterName;
    const char* attribute;
    char (*table)[kValueSize];
    int limit;
};

TagRule LinkRule(char (*table)[kValueSize]) { return TagRule{'A', "", true, "HREF", table, kMaxLinks}; }

// The attribute loop of one tag; the ">" that ends it stays for the top level.
void ReadTag(TagReader& in, const TagRule& rule, int* count) {
    for (;;) {
        SkipBlanks(in);
        if (in.TakeLetters(rule.attribute) && EndsName(in.Peek())) {
            SkipSeparators(in);
            const bool stored = ReadValue(in, rule.table[*count], kValueSize) > 0;
            if (stored && *count < rule.limit) ++*count;  // past the limit the last row is reused
        }
        while (in.Peek() != -1 && in.Peek() != '>' && !IsAttributeBlank(in.Peek())) in.Advance();
        if (in.Peek() == '>' || in.Peek() == -1) return;
    }
}

// After "<" with ch peeked and `name` taken, where no raw-text element began: true
// when the rule's tag may start here, also when its letter began a raw-text element's
// name ("<i" of "<img" and "<iframe"). Most tags are no such tag: this is asked first.
inline bool MayStartTag(int ch, const RawTextName& name, const TagRule& rule) {
    return ch >= 0 && IsLetter(ch, rule.letter) && name.taken <= 1;
}

// ... and then the rule's tag is read.
void TagAfterName(TagReader& in, const RawTextName& name, const TagRule& rule, int* count) {
    if (name.taken == 0) in.Advance();
    if (!in.TakeLetters(rule.restOfName)) return;
    if (rule.blankAfterName && !IsAttributeBlank(in.Peek())) return;
    ReadTag(in, rule, count);
}

// The count, or -1 when the page could not be read to its end: its count would lie.
int CountOfWholePage(const ByteReader& in, int count) { return in.Failed() ? -1 : count; }

int Collect(ByteReader& in, const char* path, const TagRule& rule, PageEncoding* encoding) {
    switch (OpenPage(in, path, encoding)) {
        case PageOpen::Opened: break;
        case PageOpen::CannotOpen: return -1;
        case PageOpen::Unreadable: return kUnreadablePage;
    }
    const LeadBytes lead = LeadBytesOf(*encoding);
    int count = 0;
    QuoteEnds quotes(in, lead);
    MessagePacer pacer(in);
    ScanTopLevel(in, lead, pacer, Drop, [&](int ch) {
        if (ch == '!') {
            SkipComment(in, lead);
        } else if (ch >= 0 && IsLetter(ch, 'B')) {
            TakeBodyTagName(in, quotes, pacer);  // read on after the name, as the probe's pass does not
        } else if (const RawTextName name = TakeRawTextElement(in, lead, quotes, pacer, Drop, NothingInside);
                   name.element < 0) {
            if (MayStartTag(ch, name, rule)) {
                TagReader tag(in, lead);
                TagAfterName(tag, name, rule, &count);
            }
            TakeRestOfTagName(in, ch, Drop);
        }
        return false;
    });
    count = CountOfWholePage(in, count);
    in.Close();
    return count;
}

// The link collector and the rel="next" reader reading along the probe's pass. They
// read a page alike but for two kinds of tags: the probe takes a body tag whole, where
// the two read on after its "<"; they take a link tag's attributes, where the probe
// reads on after its "<". Read either way, a tag without "<" leaves each at its ">"; a
// tag with one may not, and the pass then cannot tell what the other would have read.
// On a tag that both read, the rel="next" reader takes it first and the link collector
// reads again what it took.
class LinksAlong {
public:
    LinksAlong(ByteReader& in, const LeadBytes& lead, QuoteEnds& quotes, char (*table)[kValueSize],
               RelNextHrefs* relNext)
        : in_(in), lead_(lead), quotes_(quotes), rule_(LinkRule(table)), relNext_(relNext),
          relKnown_(relNext != nullptr) {}
    void BodyTagBytes(const unsigned char* bytes, int n) {
        if (std::memchr(bytes, '<', static_cast<std::size_t>(n)) != nullptr) linksKnown_ = relKnown_ = false;
    }
    void AtTag(int ch, const RawTextName& name) {
        // Only "a", "area" and "link" can hold the page's next page: other names go by.
        const bool rel = relKnown_ && ch >= 0 && (IsLetter(ch, 'A') || IsLetter(ch, 'L')) && name.taken == 0;
        const bool link = linksKnown_ && MayStartTag(ch, name, rule_);
        if (!rel && !link) return;  // the probe reads on alone
        KeptTagBytes kept(in_);
        if (rel) {
            char href[kValueSize];
            bool previous = false;
            const bool next = ReadRelNextTag(kept, quotes_, href, &previous);
            relNext_->namesPrevious = relNext_->namesPrevious || previous;
            if (next) {
                if (relNext_->count < kRelNextRows)
                    std::memcpy(relNext_->href[relNext_->count++], href, sizeof href);
                else
                    relKnown_ = false;  // the rest are read again, when these name no file
            }
            if (kept.LessThanTaken()) {
                probeKnown_ = linksKnown_ = relKnown_ = false;  // this tag's href stands
                return;
            }
        }
        if (!link) return;
        if (!kept.AllKept()) {
            linksKnown_ = false;
            return;
        }
        TagReader tag(in_, lead_, kept.Bytes(), kept.Count());
        TagAfterName(tag, name, rule_, &count_);
        if (tag.LessThanTaken()) probeKnown_ = linksKnown_ = relKnown_ = false;
    }
    // The probe's finding holds: no tag was read other than the probe would have.
    bool ProbeKnown() const { return probeKnown_; }
    // The links that the collector would read, or -1 when the pass cannot tell them.
    int Links() const { return linksKnown_ ? count_ : -1; }
    // The rel="next" hrefs read are all that FindRelNext would read.
    bool RelNextKnown() const { return relKnown_; }

private:
    ByteReader& in_;
    const LeadBytes& lead_;
    QuoteEnds& quotes_;
    const TagRule rule_;
    RelNextHrefs* relNext_;
    int count_ = 0;
    bool probeKnown_ = true, linksKnown_ = true, relKnown_;
};

// The probe; with `links`, it reads the page's links along, and with `relNext` its
// rel="next" hrefs (see LinksAlong).
OnloadProbe Probe(ByteReader& in, const char* path, PageEncoding* encoding, char (*links)[kValueSize], int* linkCount,
                  RelNextHrefs* relNext) {
    if (linkCount != nullptr) *linkCount = -1;
    if (relNext != nullptr) *relNext = RelNextHrefs{};
    switch (OpenPage(in, path, encoding)) {
        case PageOpen::Opened: break;
        case PageOpen::CannotOpen: return OnloadProbe::CannotOpen;
        case PageOpen::Unreadable: return OnloadProbe::Unreadable;
    }
    const LeadBytes lead = LeadBytesOf(*encoding);
    QuoteEnds quotes(in, lead);
    MessagePacer pacer(in);
    LinksAlong along(in, lead, quotes, links, links != nullptr ? relNext : nullptr);
    const ProbeFinding found = links != nullptr ? FindBodyOnload(in, lead, quotes, pacer, false, along)
                                                : FindBodyOnload(in, lead, quotes, pacer, false);
    const int count = found == ProbeFinding::NoBodyOnload ? CountOfWholePage(in, along.Links()) : -1;
    if (relNext != nullptr)
        relNext->complete = links != nullptr && found == ProbeFinding::NoBodyOnload && !in.Failed() &&
                            along.RelNextKnown();
    const bool readWhole = !in.Failed();
    in.Close();
    // What a page not read to its end holds past the failure is not known.
    if (!readWhole) return OnloadProbe::NotReadWhole;
    // The pass read a tag otherwise than the probe alone would: the probe reads again
    // (the rel="next" hrefs read up to that tag stand).
    if (links != nullptr && !along.ProbeKnown()) return Probe(in, path, encoding, nullptr, nullptr, nullptr);
    if (linkCount != nullptr) *linkCount = count;
    return found == ProbeFinding::NoBodyOnload ? OnloadProbe::None : OnloadProbe::Found;
}

}  // namespace

OnloadProbe ProbeBodyOnload(ByteReader& in, const char* path, PageEncoding* encoding) {
    return Probe(in, path, encoding, nullptr, nullptr, nullptr);
}

OnloadProbe ProbeBodyOnloadReadingLinks(ByteReader& in, const char* path, PageEncoding* encoding,
                                        char (*links)[kValueSize], int* linkCount, RelNextHrefs* relNext) {
    return Probe(in, path, encoding, links, linkCount, relNext);
}

int CollectLinks(ByteReader& in, const char* path, char (*table)[kValueSize], PageEncoding* encoding) {
    return Collect(in, path, LinkRule(table), encoding);
}

int CollectImages(ByteReader& in, const char* path, char (*table)[kValueSize], PageEncoding* encoding) {
    return Collect(in, path, TagRule{'I', "MG", false, "SRC", table, kMaxImages}, encoding);
}
