#include "removal.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "console.h"
#include "encoding.h"
#include "paths.h"
#include "rewrite.h"
#include "body_tag.h"
#include "comment_copy.h"
#include "tag.h"
#include "our_marks.h"
#include "raw_text.h"
#include "tokenizer.h"
#include "streams.h"

namespace {

// What one rewrite reads and writes, and what it has met so far on its page.
struct PageState {
    PageState(ByteReader& in, ByteWriter& out, const LeadBytes& lead) : in(in), out(out), lead(lead) {}
    ByteReader& in;         // the copy (the page itself for the probe)
    ByteWriter& out;        // the page (nowhere for the probe)
    const LeadBytes& lead;  // of the page's encoding
    // A preload block or a marker-word applet was dropped, so the page changed. Only
    // then is a call of preloadNext in an onload ours: on a page without our block the
    // function is the author's, or none.
    bool blockSeen = false;
};

// What a construct has taken since its "<", for writing it back unchanged.
struct Taken {
    explicit Taken(ByteReader& in) : in(in) {}
    ByteReader& in;
    char bytes[24];
    int count = 0;
    void Add(int c) { bytes[count++] = static_cast<char>(c); }
    int Last() const { return static_cast<unsigned char>(bytes[count - 1]); }
    void PutBack(ByteWriter& out) const {
        for (int i = 0; i < count; ++i) out.Put(static_cast<unsigned char>(bytes[i]));
    }
};

// Takes the peeked character when it is what `matches` expects.
template <class Match>
bool TakeIf(Taken& taken, Match matches) {
    const int c = taken.in.Peek();
    if (c < 0 || !matches(c)) return false;
    taken.Add(taken.in.Advance());
    return true;
}

bool TakeLetter(Taken& taken, char upper) {
    return TakeIf(taken, [upper](int c) { return IsLetter(c, upper); });
}

bool TakeMarkerWord(Taken& taken) {
    for (const char* p = kMarkerWord; *p != 0; ++p)
        if (!TakeLetter(taken, static_cast<char>(*p & 0xDF))) return false;
    return true;
}

bool TakeByte(Taken& taken, int expected) {
    return TakeIf(taken, [expected](int c) { return c == expected; });
}

void TakeIfNext(ByteReader& in, int c) {
    if (in.Peek() == c) in.Advance();
}

// Goes back in the copy to byte `start`, a bookmark; false when it cannot. A failed
// read is no end: it stays failed, so that the page is put back.
bool ReadAgainFrom(PageState& page, std::int64_t start) {
    if (page.in.Failed()) return false;
    page.in.Rewind(start);
    return !page.in.Failed();
}

// A block or element that never closes is not dropped: the page is copied
// unchanged from its "<" (at byte `start` of the copy) to its end, read again.
void CopyRest(PageState& page) {
    while (page.in.AheadSize() > 0) {
        page.out.PutBytes(page.in.Ahead(), page.in.AheadSize());
        page.in.Skip(page.in.AheadSize());
    }
}

void CopyRestFrom(PageState& page, std::int64_t start) {
    if (ReadAgainFrom(page, start)) CopyRest(page);
}

// The add tool writes CR LF in front of a block unless what it wrote before ends in
// a blank line. So a CR LF written just before the block, after at least two bytes of
// the page that do not end in CR LF, is the add tool's, and goes. Where they end in CR
// LF it may be the page's own and stays; in a page's first bytes the add tool's choice
// hung on the page before it in the run, and it stays too.
void TakeBackSeparator(ByteWriter& out) {
    const bool separator = out.Last(1) == '\n' && out.Last(2) == '\r';
    const bool pageBytesBefore = out.Count() >= 4 && !(out.Last(3) == '\n' && out.Last(4) == '\r');
    if (separator && pageBytesBefore) out.TakeBack(2);
}

// After a comment's "<!--" and the first bytes of a marker comment: drops the block
// when it is ours, and up to two line breaks after it; true then. Otherwise the copy
// goes back to byte `resume`, where it stood, and false is returned.
bool DropPreloadBlock(std::int64_t resume, PageState& page) {
    if (!TakeOurBlockRest(page.in, page.lead)) {
        ReadAgainFrom(page, resume);
        return false;
    }
    for (int lineBreaks = 0; lineBreaks < 2; ++lineBreaks) {
        TakeIfNext(page.in, '\r');
        TakeIfNext(page.in, '\n');
    }
    page.blockSeen = true;
    TakeBackSeparator(page.out);
    return true;
}

// Inside raw text that a browser without frames, plug-ins or scripts reads as markup,
// after "<" with "!" peeked: no comment opens there, but a preload block of ours still
// goes, where older conversions put it. False, the copy back at the "!", otherwise.
bool MarkerInRawText(PageState& page) {
    const std::int64_t resume = page.in.Position();
    if (!TakeMarkerOpening(page.in, Drop)) {
        ReadAgainFrom(page, resume);
        return false;
    }
    return DropPreloadBlock(resume, page);
}

// After "<" with "a" peeked: drops <APPLET CODE="Tovarine...">...</APPLET> (the
// marker word whole, in any case) and one line break; true when it took what
// follows. Any other tag is written back inside raw text, and left unread at the top
// level, where it is a tag as any other.
bool AppletConstruct(std::int64_t start, PageState& page, bool inRawText) {
    Taken taken(page.in);
    taken.Add('<');
    taken.Add(page.in.Advance());
    const bool opening =
        TakeLetter(taken, 'P') && TakeLetter(taken, 'P') && TakeLetter(taken, 'L') &&
        TakeLetter(taken, 'E') && TakeLetter(taken, 'T') && TakeByte(taken, ' ') &&
        TakeLetter(taken, 'C') && TakeLetter(taken, 'O') && TakeLetter(taken, 'D') &&
        TakeLetter(taken, 'E') && TakeByte(taken, '=') &&
        TakeIf(taken, [](int c) { return c == '"' || c == '\''; }) && TakeMarkerWord(taken);
    if (!opening) {
        if (!inRawText) {
            page.in.Rewind(start + 1);
            return false;
        }
        taken.PutBack(page.out);
        return true;
    }
    MarkedWindow<9> window(page.lead);
    while (!window.EndsWith("</APPLET>")) {
        const int c = page.in.Advance();
        if (c == -1) {
            CopyRestFrom(page, start);
            return true;
        }
        window.Push(c);
    }
    TakeIfNext(page.in, '\r');
    TakeIfNext(page.in, '\n');
    page.blockSeen = true;
    return true;
}

void PutWindow(ByteWriter& out, const OnloadName& onload) {
    for (int k = 0; k < 7; ++k)
        if (onload.Bytes()[k] != -1) out.Put(onload.Bytes()[k] & 0xFF);
}

// Where an unquoted value ends.
bool EndsAttribute(int c) { return c == '>' || IsAttributeBlank(c); }

// An onload attribute's value as the add tool writes it: "=" right after the name,
// then the value, bare or in a pair of like quotes.
struct OnloadValue {
    bool read = false;  // "=" came, and the value ended: its closing quote came
    int quote = 0;      // the quote it stands in, if any
    std::string text;   // the value's bytes, without its quotes
};

// Takes what follows an onload name: its "=" and its value. A value longer than any
// the add tool or an author's handler beside our call makes is not read whole: it is
// no value of ours, and the copy goes back over less of it.
OnloadValue TakeOnloadValue(PageState& page) {
    constexpr std::size_t kLongest = 65536;
    ByteReader& in = page.in;
    OnloadValue value;
    if (in.Peek() != '=') return value;
    in.Advance();
    if (in.Peek() == '"' || in.Peek() == '\'') value.quote = in.Advance();
    PairToggle pairs(page.lead);
    for (int c = in.Peek(); c != -1; c = in.Peek()) {
        if (value.text.size() == kLongest) return value;
        const bool ends = value.quote != 0 ? c == value.quote : EndsAttribute(c);
        if (!pairs.InPair(c) && ends) break;
        value.text.push_back(static_cast<char>(in.Advance()));
    }
    if (value.quote != 0 && in.Peek() != value.quote) return value;
    if (value.quote != 0) in.Advance();
    value.read = true;
    return value;
}

// Writes the attribute again with the author's statements only.
void PutKeptOnload(const OnloadName& onload, const OnloadValue& value, const std::string& kept, ByteWriter& out) {
    PutWindow(out, onload);
    out.Put('=');
    if (value.quote != 0) out.Put(value.quote);
    out.PutString(kept.c_str());
    if (value.quote != 0) out.Put(value.quote);
}

// With blank and ONLOAD in the window, nothing of them written yet. After a block of
// ours, the attribute goes when its value is our call alone; our call among the author's statements goes
// from it, and theirs stay. Then the rest of the tag is copied and true is returned.
// Any other onload is written back as it stood, the copy goes back to just after its
// name, and false is returned. Inside a quoted value an onload is the value's text,
// and stays: but the add tool's own attribute, at the tag's end, which stands there
// when the tag held a quote that closed nowhere before the add tool wrote its own
// quotes.
bool RemoveOnloadIfOurs(const OnloadName& onload, BodyTagEnd& tag, PageState& page, bool inRawText) {
    const std::int64_t afterName = page.in.Position();
    const OnloadValue value = TakeOnloadValue(page);
    const OnloadCall call = value.read && page.blockSeen ? FindOurCall(value.text, page.lead) : OnloadCall{};
    const bool atTagEnd = page.in.Peek() == '>' || page.in.Peek() == -1;
    const bool goes = tag.InQuotedValue() ? call.kind == OnloadCall::Alone && atTagEnd : call.kind != OnloadCall::None;
    if (!goes) {
        PutWindow(page.out, onload);
        ReadAgainFrom(page, afterName);
        return false;
    }
    if (call.kind == OnloadCall::AmongOthers) PutKeptOnload(onload, value, call.kept, page.out);
    TakeUntilTagEnd(page.in, inRawText ? BodyTagEnd::InRawText(page.lead) : BodyTagEnd(page.lead), page.out);
    if (page.in.Peek() == '<') return true;  // ended inside raw text before it
    page.in.Advance();
    page.out.Put('>');
    return true;
}

// After "<" with "b" peeked: the tag comes out without its first onload attribute
// that is ours. A name inside a quoted value is the value's text, no attribute. At
// the top level, where the tag's name is a body tag's, a body tag that holds a quote
// that never closes ends only with the page: it is copied with the rest of the page.
void BodyConstruct(PageState& page, bool inRawText) {
    ByteReader& in = page.in;
    page.out.Put('<');
    if (!TakeBodyName(in, page.out)) return;
    if (!inRawText && BodyTagRunsToPageEnd(in)) return CopyRest(page);
    // The window delays the output by seven characters. A byte is marked only when
    // the byte before it leads a pair, so a pair's second byte never hides a name.
    OnloadName onload(page.lead);
    BodyTagEnd tag = inRawText ? BodyTagEnd::InRawText(page.lead) : BodyTagEnd::AfterBodyLetters(page.lead);
    for (;;) {
        if (onload.HoldsAfterBlank()) {
            if (RemoveOnloadIfOurs(onload, tag, page, inRawText)) return;
            onload = OnloadName(page.lead);  // written back: the scan goes on behind it
        }
        if (onload.Bytes()[0] != -1) page.out.Put(onload.Bytes()[0] & 0xFF);
        const int c = in.Peek();
        if (c == -1 || tag.EndsAt(c)) {
            onload.PushPaired(c == '<' ? -1 : in.Advance());  // a "<" stays for the scan
            return PutWindow(page.out, onload);
        }
        in.Advance();
        tag.Take(c);
        onload.PushPaired(c);
    }
}

// Raw text that a browser without frames, plug-ins or scripts reads as markup, where
// older conversions put blocks and onloads of ours. The rest (scripts, styles,
// titles, textareas, xmp, plaintext) is text, run or shown as it stands: our marks
// there are the author's text.
bool HoldsFallbackMarkup(int element) {
    const std::string_view name = kRawTextElements[element];
    return name == "NOFRAMES" || name == "NOEMBED" || name == "NOSCRIPT" || name == "IFRAME" || name == "TEMPLATE";
}

// Inside such raw text, after "<" with ch peeked: our blocks and applets go wherever
// they stand, and an onload that calls our function.
bool OursInRawText(int ch, PageState& page) {
    const std::int64_t start = page.in.Position() - 1;  // where the "<" stood
    if (ch == '!') return MarkerInRawText(page);
    if (ch >= 0 && IsLetter(ch, 'A')) return AppletConstruct(start, page, true);
    if (ch < 0 || !IsLetter(ch, 'B')) return false;
    BodyConstruct(page, true);
    return true;
}

// The removal as a consumer of the page's tokens: the page copied without what is
// ours. The probe runs it too, writing nowhere, up to the first thing of ours.
class Removal : public TokenConsumer {
public:
    Removal(PageState& page, bool untilOurs) : page_(page), untilOurs_(untilOurs) {}
    void Text(const unsigned char* bytes, int n) { page_.out.PutFromReader(bytes, n); }
    void Comment(CommentToken& comment) {
        if (comment.IsMarker() && DropPreloadBlock(comment.In().Position(), page_)) return comment.Took();
        CopyComment(comment, page_.out);
    }
    void Tag(StartTag& tag) {
        if (tag.Name() == TagName::RawText) rawText_ = tag.Element();
        if (tag.Name() == TagName::Applet && AppletConstruct(tag.Start(), page_, false)) {
            tag.Took();
        } else if (tag.Name() == TagName::Body) {
            BodyConstruct(page_, false);
            tag.Took();
        }
    }
    bool InRawText(int ch) { return HoldsFallbackMarkup(rawText_) && OursInRawText(ch, page_); }
    bool Done() const { return untilOurs_ && page_.blockSeen; }

private:
    PageState& page_;
    bool untilOurs_;
    int rawText_ = 0;  // the raw-text element the tokenizer reads, when it reads one
};

// Copies the page without what is ours; true when something was dropped.
bool RemoveFromPage(const CopyToRewrite& copy) {
    const LeadBytes lead = LeadBytesOf(copy.encoding);
    PageState page(copy.in, copy.out, lead);
    MessagePacer pacer(copy.in);
    Removal removal(page, false);
    const BlockCopy spans(copy.in, copy.out);
    Tokenize(copy.in, lead, pacer, removal);
    return page.blockSeen;
}

// Reads the open page as the removal reads it, writing nothing, up to the first thing
// of ours, so that the probe and the rewrite never disagree.
PreloadProbe FindOurs(ByteReader& in, const LeadBytes& lead) {
    FailureLines none;
    ByteWriter nowhere(none);  // never opened: it takes every byte and writes none
    PageState page(in, nowhere, lead);
    MessagePacer pacer(in);
    Removal removal(page, true);
    Tokenize(in, lead, pacer, removal);
    return page.blockSeen ? PreloadProbe::OurBlock : PreloadProbe::None;
}

}  // namespace

PreloadProbe ProbeInstalledPreload(ByteReader& in, const char* path, PageEncoding* encoding) {
    switch (OpenPage(in, path, encoding)) {
        case PageOpen::Opened: break;
        case PageOpen::CannotOpen: return PreloadProbe::CannotOpen;
        case PageOpen::Unreadable: return PreloadProbe::Unreadable;
    }
    const PreloadProbe finding = FindOurs(in, LeadBytesOf(*encoding));
    const bool readWhole = !in.Failed();
    in.Close();
    // What a page not read to its end holds past the failure is not known.
    if (!readWhole) return PreloadProbe::NotReadWhole;
    return finding;
}

RemoveResult RemovePreload(RunStreams& streams, TempNames& names, const char* page) {
    const std::string dir = FolderOf(page, kNativeSeparators);
    return RewriteThroughCopy<RemoveResult>(streams, names, page, dir.c_str(), RemoveFromPage);
}
