#include "collect.h"

#include <cstdint>
#include <cstring>

#include "codepage.h"
#include "console.h"
#include "rel_next.h"
#include "attributes.h"
#include "body_tag.h"
#include "streams.h"
#include "tag.h"
#include "tokenizer.h"

namespace {

bool IsSeparator(int c) { return IsAttributeBlank(c) || c == ',' || c == ':' || c == ';' || c == '='; }
bool IsValueEnd(int c) { return IsAttributeBlank(c) || c == ';' || c == '"'; }

// The part of an attribute's value that a collector takes: a quoted value whole, an
// unquoted one after the separators that begin it and up to a blank, ";" or quote.
// The row holds it, with a NUL after it.
void TakeCollectedValue(const Attribute& a, char* row) {
    if (a.quoted) return;
    int from = 0;
    while (from < a.valueLength && IsSeparator(static_cast<unsigned char>(a.value[from]))) ++from;
    int end = from;
    while (end < a.valueLength && !IsValueEnd(static_cast<unsigned char>(a.value[end]))) ++end;
    std::memmove(row, a.value + from, static_cast<std::size_t>(end - from));
    row[end - from] = 0;
}

// What a collector looks for: the kind of tag, how many letters of its name come
// before its attributes (IMG's three in "<imgsrc=a.gif>", as it has always read
// them), the attribute's name, and the table with its limit.
struct TagRule {
    TagName tag;
    int letters;
    const char* attribute;
    char (*table)[kValueSize];
    int limit;
};

TagRule LinkRule(char (*table)[kValueSize]) { return TagRule{TagName::A, 1, "href", table, kMaxLinks}; }

// Every value of the rule's attribute in the tag, each into the next row; a value
// that does not fit is left out whole. Past the limit the last row is reused.
void ReadTag(TagBytes& in, const TagRule& rule, int* count) {
    ReadAttributes(
        in, kValueSize, [&](const Attribute& a) { return a.Is(rule.attribute) ? rule.table[*count] : nullptr; },
        [&](const Attribute& a) {
            if (!a.hasValue || !a.fits) return;
            TakeCollectedValue(a, rule.table[*count]);
            if (*count < rule.limit) ++*count;
        });
}

// Reads the rule's tag, with its name ahead. A tag that runs to the end of the page
// is none: it is looked ahead for first, so that no row takes anything of it.
void ReadRuleTag(StartTag& tag, const TagRule& rule, int* count) {
    const bool image = rule.tag == TagName::Img && tag.Name() == TagName::Image;  // a browser's img
    if (tag.Name() != rule.tag && !image) return;
    for (int k = image ? tag.NameLength() : rule.letters; k > 0; --k) tag.In().Advance();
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
    return Collect(in, path, TagRule{TagName::Img, 3, "src", table, kMaxImages}, encoding);
}
