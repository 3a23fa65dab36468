#include "collect.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "codepage.h"
#include "console.h"
#include "attributes.h"
#include "body_tag.h"
#include "late_declaration.h"
#include "link_facts.h"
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

// Takes a value of the rule's attribute into the row it was read into; a value that
// does not fit is left out whole. Past the limit the last row is reused. counted gets
// the row it counted.
void TakeRuleValue(const Attribute& a, const TagRule& rule, int* count, int* counted) {
    if (!a.hasValue || !a.fits) return;
    TakeCollectedValue(a, rule.table[*count]);
    if (*count < rule.limit) *counted = (*count)++;
}

// Every value of the rule's attribute in the tag, each into the next row. The last row
// it counted, or -1.
int ReadTag(TagBytes& in, const TagRule& rule, int* count) {
    int counted = -1;
    ReadAttributes(
        in, kValueSize, [&](const Attribute& a) { return a.Is(rule.attribute) ? rule.table[*count] : nullptr; },
        [&](const Attribute& a) { TakeRuleValue(a, rule, count, &counted); });
    return counted;
}

bool IsRuleTag(const StartTag& tag, const TagRule& rule) {
    return tag.Name() == rule.tag || (rule.tag == TagName::Img && tag.Name() == TagName::Image);  // a browser's img
}

// How many letters of the tag's name come before the attributes the rule reads.
int RuleLetters(const StartTag& tag, const TagRule& rule) {
    return tag.Name() == TagName::Image ? tag.NameLength() : rule.letters;
}

// Reads the rule's tag, with its name ahead. A tag that runs to the end of the page
// is none: it is looked ahead for first, so that no row takes anything of it. The
// row it counted, or -1.
int ReadRuleTag(StartTag& tag, const TagRule& rule, int* count) {
    if (!IsRuleTag(tag, rule)) return -1;
    for (int k = RuleLetters(tag, rule); k > 0; --k) tag.In().Advance();
    if (tag.RunsToPageEnd()) return -1;
    TagBytes bytes(tag.In(), tag.Lead());
    return ReadTag(bytes, rule, count);
}

// How many bytes of the block read ahead, after its first `letters`, come before the
// tag's ">", or -1 when the block does not hold it.
int RestInBlockAfter(const ByteReader& in, int letters) {
    const int n = in.AheadSize() - letters;
    TagStates states;
    const int rest = n > 0 ? states.Follow(in.Ahead() + letters, n) : n;
    return rest < n ? rest : -1;
}

// A rule's tag whose attributes begin where its whole name ends, as the tokenizer reads
// the tag, and which lies whole in the block read ahead: the collector and the facts
// take its attributes from one reading, and the tag is taken whole through its ">".
// False, with nothing read, for any other tag.
bool ReadRuleTagOnce(StartTag& tag, const TagRule& rule, int* count, LinkFactsReader* facts) {
    const int letters = RuleLetters(tag, rule);
    if (letters != tag.WholeNameLength() || (facts != nullptr && tag.Name() != TagName::A)) return false;
    ByteReader& in = tag.In();
    const int rest = RestInBlockAfter(in, letters);
    if (rest < 0) return false;
    in.Skip(letters);
    TagBytes bytes(in, tag.Lead());
    LinkTagAttributes wanted;
    int counted = -1;
    ReadAttributesInBlock(
        bytes, rest, kValueSize,
        [&](const Attribute& a) {
            if (a.Is(rule.attribute)) return rule.table[*count];
            return facts != nullptr ? wanted.RowFor(a) : nullptr;
        },
        [&](const Attribute& a) {
            if (facts != nullptr) wanted.Take(a);  // before the collector cuts the value in its row
            if (a.Is(rule.attribute)) TakeRuleValue(a, rule, count, &counted);
        });
    in.Skip(1);  // the tag's ">"
    tag.Took();
    if (facts != nullptr) facts->TookLink(wanted, counted);
    return true;
}

// Reads the rule's tag, and with facts what the tag says beside its href, each from
// the tag's name on: at once where it can be read once, else through its bookmark.
void ReadRuleTagWithFacts(StartTag& tag, const TagRule& rule, int* count, LinkFactsReader* facts) {
    if (IsRuleTag(tag, rule) && ReadRuleTagOnce(tag, rule, count, facts)) return;
    const std::int64_t at = tag.In().Position();
    const int row = ReadRuleTag(tag, rule, count);
    if (facts == nullptr) return;
    if (tag.In().Position() != at) tag.In().Rewind(at);
    facts->Tag(tag, row);
}

// Reads the tag for a meta that names the page's encoding, the tag left as it was.
void ReadLateDeclaration(StartTag& tag, LateDeclaration& late) {
    const std::int64_t at = tag.In().Position();
    late.Tag(tag);
    if (tag.In().Position() != at) tag.In().Rewind(at);
}

// The collector as a consumer of the page's tokens. A meta that names another
// encoding than the page is read in ends the reading.
class RuleCollector : public TokenConsumer {
public:
    RuleCollector(const TagRule& rule, LinkFactsReader* facts, const PageEncoding& encoding)
        : rule_(rule), facts_(facts), late_(encoding) {}
    void Tag(StartTag& tag) {
        ReadLateDeclaration(tag, late_);
        if (!Done()) ReadRuleTagWithFacts(tag, rule_, &count_, facts_);
    }
    void Text(const unsigned char* bytes, int n) {
        if (facts_ != nullptr) facts_->Text(bytes, n);
    }
    bool Done() const { return late_.Other().has_value(); }
    int Count() const { return count_; }
    const std::optional<PageEncoding>& OtherEncoding() const { return late_.Other(); }

private:
    const TagRule& rule_;
    LinkFactsReader* facts_;
    LateDeclaration late_;
    int count_ = 0;
};

// The count, or -1 when the page could not be read to its end: its count would lie.
int CountOfWholePage(const ByteReader& in, int count) { return in.Failed() ? -1 : count; }

// One reading of the open page in `encoding`, which closes it; *other gets the
// encoding that a meta names instead, if one does.
int CollectPass(ByteReader& in, const TagRule& rule, const PageEncoding& encoding, LinkFacts* facts,
                std::optional<PageEncoding>* other) {
    MessagePacer pacer(in);
    std::optional<LinkFactsReader> factsReader;
    if (facts != nullptr) {
        *facts = LinkFacts{};
        factsReader.emplace(*facts, encoding);
    }
    RuleCollector collector(rule, factsReader ? &*factsReader : nullptr, encoding);
    Tokenize(in, LeadBytesOf(encoding), pacer, collector);
    if (factsReader) factsReader->End();
    *other = collector.OtherEncoding();
    const int count = CountOfWholePage(in, collector.Count());
    in.Close();
    return count;
}

// A page whose meta names another encoding further on is read again in that one, as
// a browser reads it.
int Collect(ByteReader& in, const char* path, const TagRule& rule, PageEncoding* encoding, LinkFacts* facts) {
    switch (OpenPage(in, path, encoding)) {
        case PageOpen::Opened: break;
        case PageOpen::CannotOpen: return -1;
        case PageOpen::Unreadable: return kUnreadablePage;
    }
    std::optional<PageEncoding> other;
    const int count = CollectPass(in, rule, *encoding, facts, &other);
    if (!other) return count;
    *encoding = *other;
    if (!encoding->readable) return kUnreadablePage;
    if (in.Open(path) != 0) return -1;
    return CollectPass(in, rule, *encoding, facts, &other);  // the encoding is settled: no other
}

// The probe's pass: body tags for onload, and, when asked, the links and what their
// tags say beside them (LinkFacts) along.
class ProbePass : public TokenConsumer {
public:
    ProbePass(char (*links)[kValueSize], LinkFactsReader* facts, const PageEncoding& encoding)
        : rule_(LinkRule(links)), links_(links != nullptr), facts_(facts), late_(encoding) {}
    void Tag(StartTag& tag) {
        ReadLateDeclaration(tag, late_);
        if (late_.Other()) return;
        if (tag.IsBodyElement()) {
            found_ = BodyTagHoldsOnload(tag);
            return;
        }
        if (links_) ReadRuleTagWithFacts(tag, rule_, &count_, facts_);
    }
    void Text(const unsigned char* bytes, int n) {
        if (facts_ != nullptr) facts_->Text(bytes, n);
    }
    bool Done() const { return found_ || late_.Other(); }
    bool Found() const { return found_; }
    int Links() const { return count_; }
    const std::optional<PageEncoding>& OtherEncoding() const { return late_.Other(); }

private:
    const TagRule rule_;
    bool links_;
    LinkFactsReader* facts_;
    LateDeclaration late_;
    int count_ = 0;
    bool found_ = false;
};

// The probe; with `links`, it reads the page's links along, and with `facts` what
// their tags say beside them.
OnloadProbe Probe(ByteReader& in, const char* path, PageEncoding* encoding, char (*links)[kValueSize], int* linkCount,
                  LinkFacts* facts) {
    if (linkCount != nullptr) *linkCount = -1;
    if (facts != nullptr) *facts = LinkFacts{};
    switch (OpenPage(in, path, encoding)) {
        case PageOpen::Opened: break;
        case PageOpen::CannotOpen: return OnloadProbe::CannotOpen;
        case PageOpen::Unreadable: return OnloadProbe::Unreadable;
    }
    const LeadBytes lead = LeadBytesOf(*encoding);
    MessagePacer pacer(in);
    std::optional<LinkFactsReader> factsReader;
    if (facts != nullptr && links != nullptr) factsReader.emplace(*facts, *encoding);
    ProbePass pass(links, factsReader ? &*factsReader : nullptr, *encoding);
    Tokenize(in, lead, pacer, pass);
    if (pass.OtherEncoding()) {
        // Read in an encoding that is not the page's: it is left alone.
        *encoding = *pass.OtherEncoding();
        in.Close();
        return OnloadProbe::DeclaredLate;
    }
    if (factsReader) factsReader->End();
    if (linkCount != nullptr && !pass.Found()) *linkCount = CountOfWholePage(in, pass.Links());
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
                                        char (*links)[kValueSize], int* linkCount, LinkFacts* facts) {
    return Probe(in, path, encoding, links, linkCount, facts);
}

int CollectLinks(ByteReader& in, const char* path, char (*table)[kValueSize], PageEncoding* encoding,
                 LinkFacts* facts) {
    return Collect(in, path, LinkRule(table), encoding, facts);
}

int CollectImages(ByteReader& in, const char* path, char (*table)[kValueSize], PageEncoding* encoding) {
    return Collect(in, path, TagRule{TagName::Img, 3, "src", table, kMaxImages}, encoding, nullptr);
}
