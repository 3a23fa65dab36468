#include "removal.h"

#include <cstdint>
#include <cstring>

#include "console.h"
#include "encoding.h"
#include "paths.h"
#include "rewrite.h"
#include "body_tag.h"
#include "comment_copy.h"
#include "tag.h"
#include "tokenizer.h"
#include "streams.h"

namespace {

// What one rewrite reads and writes, and what it has met so far on its page.
struct PageState {
    PageState(const CopyToRewrite& copy, const LeadBytes& lead) : in(copy.in), out(copy.out), lead(lead) {}
    ByteReader& in;         // the copy
    ByteWriter& out;        // the page
    const LeadBytes& lead;  // of the page's encoding
    bool oursSeen = false;  // a preload block or a marker-word applet was dropped
    bool changed = false;   // something was dropped
};

// What a construct has taken since its "<", for writing it back unchanged.
struct Taken {
    explicit Taken(ByteReader& in) : in(in) {}
    ByteReader& in;
    char bytes[20];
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

// Drops bytes up to the first of the stop bytes outside a double-byte pair.
void SkipUntilAny(PageState& page, const char* stops, int count) {
    ByteReader& in = page.in;
    PairToggle pairs(page.lead);
    for (int x = in.Peek(); x != -1; x = in.Peek()) {
        if (!pairs.InPair(x) && std::memchr(stops, x, static_cast<std::size_t>(count)) != nullptr) break;
        in.Advance();
    }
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

// Drops the rest of a preload block after its marker comment's opening, through the
// first P, T, ">" and up to two line breaks after it.
void DropPreloadBlock(std::int64_t start, const CommentOpening& opening, PageState& page) {
    MarkedWindow<3> window(page.lead);
    for (int c : {opening.c1, opening.c2, opening.c3}) window.Push(c);
    if (!TakeThrough(page.in, window, "PT>", Drop)) return CopyRestFrom(page, start);
    for (int lineBreaks = 0; lineBreaks < 2; ++lineBreaks) {
        TakeIfNext(page.in, '\r');
        TakeIfNext(page.in, '\n');
    }
    page.oursSeen = page.changed = true;
    TakeBackSeparator(page.out);
}

// Inside raw text, after "<" (at byte `start` of the copy) with "!" peeked: no
// comment opens there, but a preload block still goes.
void MarkerInRawText(std::int64_t start, PageState& page) {
    Taken taken(page.in);
    taken.Add('<');
    if (!TakeMarkerOpening(page.in, [&taken](const unsigned char* byte, int) { taken.Add(*byte); }))
        return taken.PutBack(page.out);
    DropPreloadBlock(start, CommentOpening{' ', kMarkerStart[0], kMarkerStart[1], kMarkerStart[2]}, page);
}

// After "<" with "a" peeked: drops <APPLET CODE="Tov...">...</APPLET> and one line
// break; true when it took what follows. Any other tag is written back inside raw
// text, and left unread at the top level, where it is a tag as any other.
bool AppletConstruct(std::int64_t start, PageState& page, bool inRawText) {
    Taken taken(page.in);
    taken.Add('<');
    taken.Add(page.in.Advance());
    const bool opening =
        TakeLetter(taken, 'P') && TakeLetter(taken, 'P') && TakeLetter(taken, 'L') &&
        TakeLetter(taken, 'E') && TakeLetter(taken, 'T') && TakeByte(taken, ' ') &&
        TakeLetter(taken, 'C') && TakeLetter(taken, 'O') && TakeLetter(taken, 'D') &&
        TakeLetter(taken, 'E') && TakeByte(taken, '=') &&
        TakeIf(taken, [](int c) { return c == '"' || c == '\''; }) &&
        TakeLetter(taken, kMarkerStart[0]) && TakeLetter(taken, kMarkerStart[1] - 32) &&
        TakeLetter(taken, kMarkerStart[2] - 32);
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
    page.oursSeen = page.changed = true;
    return true;
}

void PutWindow(ByteWriter& out, const OnloadName& onload) {
    for (int k = 0; k < 7; ++k)
        if (onload.Bytes()[k] != -1) out.Put(onload.Bytes()[k] & 0xFF);
}

// Where an attribute's removal stops, unless its value is quoted.
bool EndsAttribute(int c) { return c == '>' || IsAttributeBlank(c); }

void SkipToAttributeEnd(PageState& page) {
    static constexpr char kEnds[] = {'>', ' ', '\r', '\n', '\t', 0x1A};
    SkipUntilAny(page, kEnds, sizeof kEnds);
}

// How far what follows an onload name went as the value the add tool writes.
struct OwnValue {
    bool ours = false;       // "=", then preloadNext() (letters in any case), bare or
                             // in a pair of like quotes, and nothing more
    bool valueBegun = false; // "=" came right after the name and was taken
    int quote = 0;           // the quote taken after "=" that has not closed yet
};

OwnValue TakeOwnValue(Taken& taken) {
    OwnValue value;
    if (!TakeByte(taken, '=')) return value;
    value.valueBegun = true;
    if (TakeIf(taken, [](int c) { return c == '"' || c == '\''; })) value.quote = taken.Last();
    for (const char* p = "PRELOADNEXT()"; *p != 0; ++p)
        if (!(*p >= 'A' && *p <= 'Z' ? TakeLetter(taken, *p) : TakeByte(taken, *p))) return value;
    if (value.quote == 0) {
        value.ours = taken.in.Peek() == -1 || EndsAttribute(taken.in.Peek());
    } else if (TakeByte(taken, value.quote)) {
        value.quote = 0;
        value.ours = true;
    }
    return value;
}

// Drops a quoted value through its closing quote. When that never comes, the value
// goes only up to the next blank or ">", read again from just after the quote.
void DropQuoted(int quote, PageState& page) {
    ByteReader& in = page.in;
    const std::int64_t start = in.Position();
    PairToggle pairs(page.lead);
    for (int c = in.Advance(); c != -1; c = in.Advance())
        if (!pairs.InPair(c) && c == quote) return;
    if (ReadAgainFrom(page, start)) SkipToAttributeEnd(page);
}

// Drops what is left of an onload attribute after what TakeOwnValue took: the rest
// of its name, "=" and its value, up to the next blank or ">", a value in quotes
// through its closing quote.
void DropAttributeRest(OwnValue value, PageState& page) {
    ByteReader& in = page.in;
    if (!value.valueBegun) {
        PairToggle pairs(page.lead);
        for (int c = in.Peek(); c != -1 && (pairs.InPair(c) || (c != '=' && !EndsAttribute(c))); c = in.Peek())
            in.Advance();
        if (in.Peek() == '=') {
            in.Advance();
            const int c = in.Peek();
            if (c == '"' || c == '\'') value.quote = in.Advance();
        }
    }
    if (value.quote != 0)
        DropQuoted(value.quote, page);
    else
        SkipToAttributeEnd(page);
}

// With blank and ONLOAD in the window, nothing of them written yet. The attribute
// goes when it is ours: its value is the add tool's, or, outside raw text, a preload
// block or applet of ours came earlier in the page; then the rest of the tag is
// copied and true is returned. Any other onload is written back as it stood, and
// false is returned. Inside a quoted value an onload is the value's text, and stays:
// but the add tool's own attribute, at the tag's end, which stands there when the
// tag held a quote that closed nowhere before the add tool wrote its own quotes.
bool RemoveOnloadIfOurs(const OnloadName& onload, BodyTagEnd& tag, PageState& page, bool inRawText) {
    const bool inQuotedValue = tag.InQuotedValue();
    Taken taken(page.in);
    const OwnValue value = TakeOwnValue(taken);
    const bool atTagEnd = page.in.Peek() == '>' || page.in.Peek() == -1;
    const bool goes = inQuotedValue ? value.ours && atTagEnd : value.ours || (!inRawText && page.oursSeen);
    if (!goes) {
        PutWindow(page.out, onload);
        taken.PutBack(page.out);
        // No quote comes among them after an opening one: the tag's end reads them
        // now as it would have then.
        for (int i = 0; i < taken.count; ++i) tag.Take(static_cast<unsigned char>(taken.bytes[i]));
        return false;
    }
    if (!value.ours) DropAttributeRest(value, page);
    page.changed = true;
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
    if (!inRawText && TagRunsToPageEnd(in, page.lead)) return CopyRest(page);
    // The window delays the output by seven characters. A byte is marked only when
    // the byte before it leads a pair, so a pair's second byte never hides a name.
    OnloadName onload(page.lead);
    BodyTagEnd tag = inRawText ? BodyTagEnd::InRawText(page.lead) : BodyTagEnd(page.lead);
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

// Inside raw text, after "<" with ch peeked: our blocks and applets go wherever they
// stand, and an onload whose value is the add tool's.
bool OursInRawText(int ch, PageState& page) {
    const std::int64_t start = page.in.Position() - 1;  // where the "<" stood
    if (ch == '!') {
        MarkerInRawText(start, page);
        return true;
    }
    if (ch >= 0 && IsLetter(ch, 'A')) return AppletConstruct(start, page, true);
    if (ch < 0 || !IsLetter(ch, 'B')) return false;
    BodyConstruct(page, true);
    return true;
}

// The removal as a consumer of the page's tokens: the page copied without what is ours.
class Removal : public TokenConsumer {
public:
    explicit Removal(PageState& page) : page_(page) {}
    void Text(const unsigned char* bytes, int n) { page_.out.PutFromReader(bytes, n); }
    void Comment(CommentToken& comment) {
        if (!comment.IsMarker()) return CopyComment(comment, page_.out);
        comment.Took();
        DropPreloadBlock(comment.Start(), comment.Opening(), page_);
    }
    void Tag(StartTag& tag) {
        if (tag.Name() == TagName::Applet && AppletConstruct(tag.Start(), page_, false)) {
            tag.Took();
        } else if (tag.Name() == TagName::Body) {
            BodyConstruct(page_, false);
            tag.Took();
        }
    }
    bool InRawText(int ch) { return OursInRawText(ch, page_); }

private:
    PageState& page_;
};

// Copies the page without what is ours; true when something was dropped.
bool RemoveFromPage(const CopyToRewrite& copy) {
    const LeadBytes lead = LeadBytesOf(copy.encoding);
    PageState page(copy, lead);
    MessagePacer pacer(copy.in);
    Removal removal(page);
    const BlockCopy spans(copy.in, copy.out);
    Tokenize(copy.in, lead, pacer, removal);
    return page.changed;
}

// The remove tool's probe as a consumer: the first body tag holding onload, and
// whether a marker comment came before it. Our blocks and body tags are looked for
// inside raw text as well, where older conversions put them.
class InstalledProbe : public TokenConsumer {
public:
    InstalledProbe(ByteReader& in, const LeadBytes& lead) : in_(in), lead_(lead) {}
    void Comment(CommentToken& comment) { markerSeen_ = markerSeen_ || comment.IsMarker(); }
    void Tag(StartTag& tag) {
        if (tag.Name() == TagName::Body) found_ = BodyTagHoldsOnload(tag);
    }
    bool InRawText(int ch) {
        if (ch == '!') {
            markerSeen_ = TakeMarkerOpening(in_, Drop) || markerSeen_;
        } else if (ch >= 0 && IsLetter(ch, 'B')) {
            found_ = BodyInRawTextHoldsOnload();
        } else {
            return false;
        }
        return true;
    }
    bool Done() const { return found_; }
    PreloadProbe Finding() const {
        if (!found_) return PreloadProbe::None;
        return markerSeen_ ? PreloadProbe::OnloadAfterMarker : PreloadProbe::Onload;
    }

private:
    // A body tag inside raw text, where the browser reads none: up to its first ">"
    // or before its first "<", quotes or not.
    bool BodyInRawTextHoldsOnload() {
        if (!TakeBodyName(in_, Drop)) return false;
        OnloadName onload(lead_);
        bool found = false;
        TakeUntilTagEnd(in_, BodyTagEnd::InRawText(lead_), [&](const unsigned char* byte, int) {
            onload.Push(*byte);
            found = found || onload.Holds();
        });
        return found;
    }
    ByteReader& in_;
    const LeadBytes& lead_;
    bool markerSeen_ = false, found_ = false;
};

}  // namespace

PreloadProbe ProbeInstalledPreload(ByteReader& in, const char* path, PageEncoding* encoding) {
    switch (OpenPage(in, path, encoding)) {
        case PageOpen::Opened: break;
        case PageOpen::CannotOpen: return PreloadProbe::CannotOpen;
        case PageOpen::Unreadable: return PreloadProbe::Unreadable;
    }
    const LeadBytes lead = LeadBytesOf(*encoding);
    MessagePacer pacer(in);
    InstalledProbe probe(in, lead);
    Tokenize(in, lead, pacer, probe);
    const bool readWhole = !in.Failed();
    in.Close();
    // What a page not read to its end holds past the failure is not known.
    if (!readWhole) return PreloadProbe::NotReadWhole;
    return probe.Finding();
}

RemoveResult RemovePreload(RunStreams& streams, TempNames& names, const char* page) {
    const std::string dir = FolderOf(page, kNativeSeparators);
    return RewriteThroughCopy<RemoveResult>(streams, names, page, dir.c_str(), RemoveFromPage);
}
