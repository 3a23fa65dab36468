/*
 * Finds the file that a page itself names as its successor, through a tag whose rel holds "next".
 * NamedRelNext first tries the hrefs gathered on an earlier pass and falls back on FindRelNext,
 * which opens the page and feeds its tokens to a RelNextFinder. The finder has ReadRelNextTag
 * judge a tag, then looks for the accepted href's file with FindLinkFile. *found is working space
 * along the way, so its contents count only when the answer is Named.
 */
#include "rel_next.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "ascii.h"
#include "collect.h"
#include "console.h"
#include "encoding.h"
#include "attributes.h"
#include "link_file.h"
#include "tokenizer.h"
#include "streams.h"

namespace {

// True when the n bytes are the word (in capitals), letters in any case.
bool IsWord(const char* at, std::ptrdiff_t n, const char* upper) {
    // The length is compared first, so the bytes need no NUL after them and "nextpage" does not
    // pass for NEXT.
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
        // Blanks at the end of the value leave an empty word here, which equals none of the words
        // asked for.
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
        // Set before the file is looked for: a next page whose file is missing still counts as
        // named.
        names_.next = true;
        std::strcpy(found_->href, href);
        named_ = FindLinkFile(&found_->path, &found_->storedName, dir_, found_->href, encoding_);
    }
    bool Done() const { return named_; }
    const RelNames& Names() const { return names_; }

private:
    const char* dir_;
    // Held by reference: the encoding must outlive the finder.
    const PageEncoding& encoding_;
    RelNext* found_;
    RelNames names_;
    bool named_ = false;
};

}  // namespace

RelNextSearch FindRelNext(ByteReader& in, const char* page, const char* dir, RelNext* found, RelNames* names) {
    // On this return *names keeps what the caller had in it.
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
    // A failed read outweighs a file already found: the answer is then Unread, not Named.
    if (!readWhole) return RelNextSearch::Unread;
    return finder.Done() ? RelNextSearch::Named : RelNextSearch::NotNamed;
}

bool ReadRelNextTag(StartTag& tag, char (&href)[kValueSize], bool* previous) {
    *previous = false;
    if (!IsLinkTag(tag.Name())) return false;
    tag.TakeName(Drop);
    TagBytes bytes(tag.In(), tag.Lead());
    // The first rel and the first href, as browsers take them.
    char relValue[kValueSize] = "", rows[2][kValueSize];
    bool relSeen = false, hrefSeen = false, hrefFits = false;
    ReadAttributes(
        bytes, kValueSize,
        [&](const Attribute& a) {
            // A repeated rel or href gets no row, so the first one's value stays.
            return a.Is("rel") && !relSeen ? rows[0] : a.Is("href") && !hrefSeen ? rows[1] : nullptr;
        },
        [&](const Attribute& a) {
            if (a.Is("rel")) {
                relSeen = true;
                // A rel too long for its row leaves relValue empty, which holds neither word.
                if (a.fits) std::strcpy(relValue, a.value);
            } else {
                hrefSeen = true;
                hrefFits = a.fits;
            }
        });
    if (bytes.RanToPageEnd() || !relSeen || !hrefSeen) return false;
    *previous = HoldsToken(relValue, {"PREV", "PREVIOUS"});
    // *previous is settled by now: an href too long to keep rules out a next page, but not a
    // previous one.
    if (!hrefFits || !HoldsToken(relValue, {"NEXT"})) return false;
    std::strcpy(href, rows[1]);
    return true;
}

RelNextSearch NamedRelNext(ByteReader& in, const RelNextHrefs& read, const char* page, const char* dir,
                           const PageEncoding& encoding, RelNext* found, RelNames* names) {
    if (names != nullptr) *names = RelNames{read.count > 0, read.namesPrevious};
    for (int i = 0; i < read.count; ++i) {
        std::strcpy(found->href, read.href[i]);
        if (FindLinkFile(&found->path, &found->storedName, dir, found->href, encoding)) return RelNextSearch::Named;
    }
    // The second read starts from the top of the page and, once the page opens, replaces the names
    // set above.
    return read.complete ? RelNextSearch::NotNamed : FindRelNext(in, page, dir, found, names);
}

bool AsksForEveryPage() {
    const char* next = std::getenv("TOVARINE_NEXT");
    return next != nullptr && std::strcmp(next, "ask") == 0;
}
