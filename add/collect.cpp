#include "collect.h"

#include <cstring>

#include "codepage.h"
#include "console.h"
#include "scan.h"
#include "streams.h"

char LinkTable[kLinkRows][kPathSize];
char ImageTable[kImageRows][kPathSize];

namespace {

bool IsSeparator(int c) { return IsBlank(c) || c == ',' || c == ':' || c == ';' || c == '='; }
bool IsValueEnd(int c) { return IsBlank(c) || c == ';' || c == '"'; }
// A name is whole when a blank or "=" follows it: "src" is no "srcset".
bool EndsName(int c) { return IsBlank(c) || c == '='; }

// A page as the collectors read a tag's attributes from it. It notes whether a "<"
// was among the bytes taken: where the probe reads along, it would have read markup
// there.
class TagReader {
public:
    explicit TagReader(ByteReader& in) : in_(in) {}
    int Peek() const { return in_.Peek(); }
    int Advance() {
        const int c = in_.Advance();
        lessThanTaken_ = lessThanTaken_ || c == '<';
        return c;
    }
    // Letters only: no "<" among them.
    bool TakeLetters(const char* upper) { return ::TakeLetters(in_, upper); }
    bool LessThanTaken() const { return lessThanTaken_; }

private:
    ByteReader& in_;
    bool lessThanTaken_ = false;
};

void SkipBlanks(TagReader& in) {
    while (IsBlank(in.Peek())) in.Advance();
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
    PairToggle pairs;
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
    char (*table)[kPathSize];
    int limit;
};

TagRule LinkRule(char (*table)[kPathSize]) { return TagRule{'A', "", true, "HREF", table, kMaxLinks}; }

// The attribute loop of one tag; the ">" that ends it stays for the top level.
void ReadTag(TagReader& in, const TagRule& rule, int* count) {
    for (;;) {
        SkipBlanks(in);
        if (in.TakeLetters(rule.attribute) && EndsName(in.Peek())) {
            SkipSeparators(in);
            const bool stored = ReadValue(in, rule.table[*count], kValueSize) > 0;
            if (stored && *count < rule.limit) ++*count;  // past the limit the last row is reused
        }
        while (in.Peek() != -1 && in.Peek() != '>' && !IsBlank(in.Peek())) in.Advance();
        if (in.Peek() == '>' || in.Peek() == -1) return;
    }
}

// After "<" with ch peeked and `name` taken, where no raw-text element began: the
// rule's tag is read, also when its letter began a raw-text element's name ("<i" of
// "<img" and "<iframe").
void TagAfterName(TagReader& in, int ch, const RawTextName& name, const TagRule& rule, int* count) {
    if (ch < 0 || !IsLetter(ch, rule.letter) || name.taken > 1) return;
    if (name.taken == 0) in.Advance();
    if (!in.TakeLetters(rule.restOfName)) return;
    if (rule.blankAfterName && !IsBlank(in.Peek())) return;
    ReadTag(in, rule, count);
}

// The count, or -1 when the page could not be read to its end: its count would lie.
int CountOfWholePage(const ByteReader& in, int count) { return in.Failed() ? -1 : count; }

int Collect(const char* path, const TagRule& rule, PageEncoding* encoding) {
    if (SourceFile.Open(path) != 0) return -1;
    *encoding = EncodingOfOpenPage(SourceFile);
    const LeadBytesInForce pageLeadBytes(LeadBytesOf(*encoding));
    int count = 0;
    QuoteEnds quotes(path);
    MessagePacer pacer(SourceFile);
    ScanTopLevel(SourceFile, pacer, Drop, [&](int ch) {
        if (ch == '!') {
            SkipComment(SourceFile);
        } else if (ch >= 0 && IsLetter(ch, 'B')) {
            // Read on after the name, as the probe's pass does not; a body tag that
            // never ends hides the rest of the page.
            SourceFile.Advance();
            if (TakeLetters(SourceFile, "ODY") && quotes.RunsToPageEnd(SourceFile))
                TakeRestOfPage(SourceFile, pacer, Drop);
            else
                TakeRestOfTagName(SourceFile, ch, Drop);
        } else if (const RawTextName name = TakeRawTextElement(SourceFile, quotes, pacer, Drop, NothingInside);
                   name.element < 0) {
            TagReader tag(SourceFile);
            TagAfterName(tag, ch, name, rule, &count);
            TakeRestOfTagName(SourceFile, ch, Drop);
        }
        return false;
    });
    count = CountOfWholePage(SourceFile, count);
    SourceFile.Close();
    return count;
}

// The link collector reading along the probe's pass. The two read a page alike but
// for two kinds of tags: the probe takes a body tag whole, where the collector reads
// on after its "<"; the collector takes a link tag's attributes, where the probe reads
// on after its "<". Read either way, a tag without "<" leaves both at its ">"; a tag
// with one may not, and the pass then cannot tell what the other would have read.
class LinksAlong {
public:
    LinksAlong(ByteReader& in, char (*table)[kPathSize]) : in_(in), rule_(LinkRule(table)) {}
    void BodyTagBytes(const unsigned char* bytes, int n) {
        if (std::memchr(bytes, '<', static_cast<std::size_t>(n)) != nullptr) linksKnown_ = false;
    }
    void AtTag(int ch, const RawTextName& name) {
        if (!linksKnown_) return;  // the probe reads on alone
        TagReader tag(in_);
        TagAfterName(tag, ch, name, rule_, &count_);
        if (tag.LessThanTaken()) probeKnown_ = linksKnown_ = false;
    }
    // The probe's finding holds: no tag was read other than the probe would have.
    bool ProbeKnown() const { return probeKnown_; }
    // The links that the collector would read, or -1 when the pass cannot tell them.
    int Links() const { return linksKnown_ ? count_ : -1; }

private:
    ByteReader& in_;
    const TagRule rule_;
    int count_ = 0;
    bool probeKnown_ = true, linksKnown_ = true;
};

// The links that the probe's pass read of one page, for the next LinksOf that page.
struct {
    char page[kPathSize] = "";
    int count = -1;
    PageEncoding encoding;
} linksRead;

OnloadProbe Probe(const char* path, bool readLinks) {
    if (RdFile.Open(path) != 0) return OnloadProbe::CannotOpen;
    const PageEncoding encoding = EncodingOfOpenPage(RdFile);
    const LeadBytesInForce pageLeadBytes(LeadBytesOf(encoding));
    QuoteEnds quotes(path);
    MessagePacer pacer(RdFile);
    LinksAlong links(RdFile, LinkTable);
    const ProbeFinding found =
        readLinks ? FindBodyOnload(RdFile, quotes, pacer, false, links) : FindBodyOnload(RdFile, quotes, pacer, false);
    const int count = found == ProbeFinding::NoBodyOnload ? CountOfWholePage(RdFile, links.Links()) : -1;
    RdFile.Close();
    if (readLinks && !links.ProbeKnown()) return Probe(path, false);
    if (readLinks && count >= 0 && std::strlen(path) < sizeof linksRead.page) {
        std::strcpy(linksRead.page, path);
        linksRead.count = count;
        linksRead.encoding = encoding;
    }
    return found == ProbeFinding::NoBodyOnload ? OnloadProbe::None : OnloadProbe::Found;
}

}  // namespace

OnloadProbe ProbeBodyOnload(const char* path) { return Probe(path, false); }

OnloadProbe ProbeBodyOnloadReadingLinks(const char* path) {
    linksRead.page[0] = 0;
    return Probe(path, true);
}

int LinksOf(const char* page, PageEncoding* encoding) {
    const bool read = linksRead.page[0] != 0 && std::strcmp(linksRead.page, page) == 0;
    linksRead.page[0] = 0;  // they hold for this one look only
    if (!read) return Collect(page, LinkRule(LinkTable), encoding);
    *encoding = linksRead.encoding;
    return linksRead.count;
}

int CollectLinks(const char* path, char (*table)[kPathSize]) {
    PageEncoding encoding;
    return Collect(path, LinkRule(table), &encoding);
}

int CollectImages(const char* path, char (*table)[kPathSize]) {
    PageEncoding encoding;
    return Collect(path, TagRule{'I', "MG", false, "SRC", table, kMaxImages}, &encoding);
}

int ReadAttrValue(char* row, int size) {
    TagReader in(SourceFile);
    return ReadValue(in, row, size);
}
