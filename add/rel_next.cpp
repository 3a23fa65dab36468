#include "rel_next.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "ascii.h"
#include "collect.h"
#include "console.h"
#include "encoding.h"
#include "link_file.h"
#include "tokenizer.h"
#include "streams.h"

namespace {

// One attribute of a tag: its first value only, as browsers take it.
struct Attribute {
    bool seen = false;
    bool fits = true;  // a value over 257 bytes is left out whole, as the collectors do
    int length = 0;
    char value[kValueSize] = "";

    void Put(int c) {
        fits = fits && length < kValueSize - 1;
        if (fits) value[length++] = static_cast<char>(c);
        value[fits ? length : 0] = 0;
    }
};

// The bytes that end names and values ("=", "/", ">", blanks, quotes) all lie below
// 0x40, where no encoding of the scanners has a second byte of a pair: they are never
// read inside a double-byte character.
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

// A tag's attributes after its name, up to the ">" that ends it, which stays unread:
// the first rel and the first href.
void ReadAttributes(TagBytes& in, Attribute* rel, Attribute* href) {
    for (;;) {
        while (IsTagBlank(in.Peek()) || in.Peek() == '/') in.Advance();
        if (in.Peek() == -1) return;
        char name[5] = "";
        int length = 0;
        do {  // the first byte belongs to the name, "=" too
            const int c = in.Advance();
            if (length < 4) name[length] = static_cast<char>(AsciiUpper(c));
            ++length;
        } while (!EndsAttributeName(in.Peek()));
        name[length < 4 ? length : 4] = 0;
        Attribute* into = length == 3 && std::strcmp(name, "REL") == 0    ? rel
                          : length == 4 && std::strcmp(name, "HREF") == 0 ? href
                                                                          : nullptr;
        if (into != nullptr && into->seen) into = nullptr;  // only the first counts
        if (into != nullptr) into->seen = true;
        SkipTagBlanks(in);
        if (in.Peek() != '=') continue;
        in.Advance();
        SkipTagBlanks(in);
        ReadValue(in, into);
    }
}

// True when the n bytes are the word (in capitals), letters in any case.
bool IsWord(const char* at, std::ptrdiff_t n, const char* upper) {
    if (n != static_cast<std::ptrdiff_t>(std::strlen(upper))) return false;
    for (std::ptrdiff_t i = 0; i < n; ++i)
        if (AsciiUpper(static_cast<unsigned char>(at[i])) != upper[i]) return false;
    return true;
}

// True when the value, split at blanks, holds one of the words (in capitals; letters
// in any case).
bool HoldsToken(const char* value, std::initializer_list<const char*> words) {
    for (const char* at = value; *at != 0;) {
        while (*at != 0 && IsTagBlank(static_cast<unsigned char>(*at))) ++at;
        const char* end = at;
        while (*end != 0 && !IsTagBlank(static_cast<unsigned char>(*end))) ++end;
        for (const char* word : words)
            if (IsWord(at, end - at, word)) return true;
        at = end;
    }
    return false;
}

bool IsLinkTag(TagName name) { return name == TagName::A || name == TagName::Area || name == TagName::Link; }

// The first rel="next" tag whose href names a file, as a consumer of the page's tokens,
// and what the tags read so far name.
class RelNextFinder : public TokenConsumer {
public:
    RelNextFinder(const char* dir, const PageEncoding& encoding, RelNext* found)
        : dir_(dir), encoding_(encoding), found_(found) {}
    void Tag(StartTag& tag) {
        char href[kValueSize];
        bool previous = false;
        const bool next = ReadRelNextTag(tag, href, &previous);
        names_.previous = names_.previous || previous;
        if (!next) return;
        names_.next = true;
        std::strcpy(found_->href, href);
        named_ = FindLinkFile(&found_->path, &found_->storedName, dir_, found_->href, encoding_);
    }
    bool Done() const { return named_; }
    const RelNames& Names() const { return names_; }

private:
    const char* dir_;
    const PageEncoding& encoding_;
    RelNext* found_;
    RelNames names_;
    bool named_ = false;
};

}  // namespace

RelNextSearch FindRelNext(ByteReader& in, const char* page, const char* dir, RelNext* found, RelNames* names) {
    if (in.Open(page) != 0) return RelNextSearch::Unread;
    const PageEncoding encoding = EncodingOfOpenPage(in);
    const LeadBytes lead = LeadBytesOf(encoding);
    MessagePacer pacer(in);
    RelNextFinder finder(dir, encoding, found);
    Tokenize(in, lead, pacer, finder);
    const RelNames seen = finder.Names();
    const bool readWhole = !in.Failed();
    in.Close();
    if (names != nullptr) *names = seen;
    if (!readWhole) return RelNextSearch::Unread;
    return finder.Done() ? RelNextSearch::Named : RelNextSearch::NotNamed;
}

bool ReadRelNextTag(StartTag& tag, char (&href)[kValueSize], bool* previous) {
    *previous = false;
    if (!IsLinkTag(tag.Name())) return false;
    tag.TakeName(Drop);
    TagBytes bytes(tag.In(), tag.Lead());
    Attribute rel, hrefValue;
    ReadAttributes(bytes, &rel, &hrefValue);
    if (bytes.RanToPageEnd() || !rel.seen || !hrefValue.seen) return false;
    *previous = HoldsToken(rel.value, {"PREV", "PREVIOUS"});
    if (!hrefValue.fits || !HoldsToken(rel.value, {"NEXT"})) return false;
    std::strcpy(href, hrefValue.value);
    return true;
}

RelNextSearch NamedRelNext(ByteReader& in, const RelNextHrefs& read, const char* page, const char* dir,
                           const PageEncoding& encoding, RelNext* found, RelNames* names) {
    if (names != nullptr) *names = RelNames{read.count > 0, read.namesPrevious};
    for (int i = 0; i < read.count; ++i) {
        std::strcpy(found->href, read.href[i]);
        if (FindLinkFile(&found->path, &found->storedName, dir, found->href, encoding)) return RelNextSearch::Named;
    }
    return read.complete ? RelNextSearch::NotNamed : FindRelNext(in, page, dir, found, names);
}

bool AsksForEveryPage() {
    const char* next = std::getenv("TOVARINE_NEXT");
    return next != nullptr && std::strcmp(next, "ask") == 0;
}
