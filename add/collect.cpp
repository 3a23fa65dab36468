#include "collect.h"

#include <cstdint>
#include <cstring>

#include "codepage.h"
#include "console.h"
#include "rel_next.h"
#include "body_tag.h"
#include "streams.h"
#include "tag.h"
#include "tokenizer.h"

namespace {

bool IsSeparator(int c) { return IsAttributeBlank(c) || c == ',' || c == ':' || c == ';' || c == '='; }
bool IsValueEnd(int c) { return IsAttributeBlank(c) || c == ';' || c == '"'; }
// A name is whole when a blank or "=" follows it: "src" is no "srcset".
bool EndsName(int c) { return IsAttributeBlank(c) || c == '='; }

void SkipBlanks(TagBytes& in) {
    while (IsAttributeBlank(in.Peek())) in.Advance();
}
void SkipSeparators(TagBytes& in) {
    while (IsSeparator(in.Peek())) in.Advance();
}

int ReadValue(TagBytes& in, char* row, int size) {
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
    int held = 0;
    bool fits = true;
    PairToggle pairs(in.Lead());
    // The tag's ">" ends a value too: it shows as the end.
    for (int c = in.Peek(); c != -1; c = in.Peek()) {
        const bool second = pairs.IsSecond(c);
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

// What a collector looks for: the kind of tag, how many letters of its name come
// before the words it reads, whether a blank must follow them, the attribute's name,
// and the table with its limit.
struct TagRule {
    TagName tag;
    int letters;
    bool blankAfterName;
    const char* attribute;
    char (*table)[kValueSize];
    int limit;
};

TagRule LinkRule(char (*table)[kValueSize]) { return TagRule{TagName::A, 1, true, "HREF", table, kMaxLinks}; }

// The attribute loop of one tag, to its end. Every byte but the tag's end is a
// byte of some word: a ">" inside a quoted value too.
void ReadTag(TagBytes& in, const TagRule& rule, int* count) {
    for (;;) {
        SkipBlanks(in);
        if (TakeLetters(in, rule.attribute) && EndsName(in.Peek())) {
            SkipSeparators(in);
            const bool stored = ReadValue(in, rule.table[*count], kValueSize) > 0;
            if (stored && *count < rule.limit) ++*count;  // past the limit the last row is reused
        }
        while (in.Peek() != -1 && !IsAttributeBlank(in.Peek())) in.Advance();
        if (in.Peek() == -1) return;
    }
}

// Reads the rule's tag, with its name ahead. A tag that runs to the end of the page
// is none: it is looked ahead for first, so that no row takes anything of it.
void ReadRuleTag(StartTag& tag, const TagRule& rule, int* count) {
    const bool image = rule.tag == TagName::Img && tag.Name() == TagName::Image;  // a browser's img
    if (tag.Name() != rule.tag && !image) return;
    for (int k = image ? tag.NameLength() : rule.letters; k > 0; --k) tag.In().Advance();
    if (rule.blankAfterName && !IsAttributeBlank(tag.In().Peek())) return;
    if (tag.RunsToPageEnd()) return;
    TagBytes bytes(tag.In(), tag.Lead());
    ReadTag(bytes, rule, count);
}

// The collector as a consumer of the page's tokens.
class RuleCollector : public TokenConsumer {
public:
    explicit RuleCollector(const TagRule& rule) : rule_(rule) {}
    void Tag(StartTag& tag) { ReadRuleTag(tag, rule_, &count_); }
    int Count() const { return count_; }

private:
    const TagRule& rule_;
    int count_ = 0;
};

// The count, or -1 when the page could not be read to its end: its count would lie.
int CountOfWholePage(const ByteReader& in, int count) { return in.Failed() ? -1 : count; }

int Collect(ByteReader& in, const char* path, const TagRule& rule, PageEncoding* encoding) {
    switch (OpenPage(in, path, encoding)) {
        case PageOpen::Opened: break;
        case PageOpen::CannotOpen: return -1;
        case PageOpen::Unreadable: return kUnreadablePage;
    }
    const LeadBytes lead = LeadBytesOf(*encoding);
    MessagePacer pacer(in);
    RuleCollector collector(rule);
    Tokenize(in, lead, pacer, collector);
    const int count = CountOfWholePage(in, collector.Count());
    in.Close();
    return count;
}

// The probe's pass: body tags for onload, and, when asked, the links, the rel="next"
// hrefs and whether a tag names the previous page along. A tag that both read is read by each from its name on.
class ProbePass : public TokenConsumer {
public:
    ProbePass(char (*links)[kValueSize], RelNextHrefs* relNext)
        : rule_(LinkRule(links)), links_(links != nullptr), relNext_(relNext) {}
    void Tag(StartTag& tag) {
        if (tag.IsBodyElement()) {
            found_ = BodyTagHoldsOnload(tag);
            return;
        }
        if (!links_ || (tag.Name() != TagName::A && tag.Name() != TagName::Area && tag.Name() != TagName::Link))
            return;
        const std::int64_t at = tag.In().Position();
        if (relNext_ != nullptr) ReadRelNext(tag);
        if (tag.In().Position() != at) tag.In().Rewind(at);
        ReadRuleTag(tag, rule_, &count_);
    }
    bool Done() const { return found_; }
    bool Found() const { return found_; }
    int Links() const { return count_; }
    // All the page's rel="next" hrefs are among the rows.
    bool RelNextAll() const { return relAll_; }

private:
    void ReadRelNext(StartTag& tag) {
        char href[kValueSize];
        bool previous = false;
        const bool next = ReadRelNextTag(tag, href, &previous);
        relNext_->namesPrevious = relNext_->namesPrevious || previous;
        if (!next) return;
        if (relNext_->count < kRelNextRows)
            std::memcpy(relNext_->href[relNext_->count++], href, sizeof href);
        else
            relAll_ = false;  // the rest are read again, when these name no file
    }
    const TagRule rule_;
    bool links_;
    RelNextHrefs* relNext_;
    int count_ = 0;
    bool found_ = false, relAll_ = true;
};

// The probe; with `links`, it reads the page's links along, and with `relNext` its
// rel="next" hrefs.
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
    MessagePacer pacer(in);
    ProbePass pass(links, links != nullptr ? relNext : nullptr);
    Tokenize(in, lead, pacer, pass);
    if (linkCount != nullptr && !pass.Found()) *linkCount = CountOfWholePage(in, pass.Links());
    if (relNext != nullptr)
        relNext->complete = links != nullptr && !pass.Found() && !in.Failed() && pass.RelNextAll();
    const bool readWhole = !in.Failed();
    in.Close();
    // What a page not read to its end holds past the failure is not known.
    if (!readWhole) return OnloadProbe::NotReadWhole;
    return pass.Found() ? OnloadProbe::Found : OnloadProbe::None;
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
    return Collect(in, path, TagRule{TagName::Img, 3, false, "SRC", table, kMaxImages}, encoding);
}
