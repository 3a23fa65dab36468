#include "removal.h"

#include <cstdint>
#include <cstring>

#include "console.h"
#include "encoding.h"
#include "paths.h"
#include "rewrite.h"
#include "scan.h"
#include "streams.h"

namespace {

int tempSerial = 0;

// What one rewrite has met so far on its page.
struct PageState {
    explicit PageState(const char* copy) : copy(copy), quotes(copy) {}
    const char* copy;       // the temporary copy, read again where a construct never closes
    QuoteEnds quotes;       // where the copy's quoted values close
    MessagePacer* pacer = nullptr;  // the top level's
    bool oursSeen = false;  // a preload block or a marker-word applet was dropped
    bool changed = false;   // something was dropped
};

// What a construct has taken since its "<", for writing it back unchanged.
struct Taken {
    char bytes[20];
    int count = 0;
    void Add(int c) { bytes[count++] = static_cast<char>(c); }
    int Last() const { return static_cast<unsigned char>(bytes[count - 1]); }
    void PutBack() const {
        for (int i = 0; i < count; ++i) WrFile.Put(static_cast<unsigned char>(bytes[i]));
    }
};

// Takes the peeked character when it is what `matches` expects.
template <class Match>
bool TakeIf(Taken& taken, Match matches) {
    const int c = RdFile.Peek();
    if (c < 0 || !matches(c)) return false;
    taken.Add(RdFile.Advance());
    return true;
}

bool TakeLetter(Taken& taken, char upper) {
    return TakeIf(taken, [upper](int c) { return IsLetter(c, upper); });
}

bool TakeByte(Taken& taken, int expected) {
    return TakeIf(taken, [expected](int c) { return c == expected; });
}

void TakeIfNext(int c) {
    if (RdFile.Peek() == c) RdFile.Advance();
}

void Put(const unsigned char* bytes, int n) { WrFile.PutBytes(bytes, n); }

// Reads the copy again from byte `start` on; false when it cannot. A failed read is
// no end: it stays failed, so that the page is put back.
bool ReadAgainFrom(const char* copy, std::int64_t start) {
    if (RdFile.Failed() || RdFile.Open(copy) != 0) return false;
    while (RdFile.Position() < start && RdFile.Peek() != -1) RdFile.Advance();
    return true;
}

// A block or element that never closes is not dropped: the page is copied
// unchanged from its "<" (at byte `start` of the copy) to its end, read again.
void CopyRestFrom(const PageState& page, std::int64_t start) {
    if (!ReadAgainFrom(page.copy, start)) return;
    while (RdFile.Peek() != -1) WrFile.Put(RdFile.Advance());
}

// Drops the rest of a preload block after its marker comment's opening, through the
// first P, T, ">" and up to two line breaks after it.
void DropPreloadBlock(std::int64_t start, const CommentOpening& opening, PageState& page) {
    MarkedWindow<3> window;
    for (int c : {opening.c1, opening.c2, opening.c3}) window.Push(c);
    if (!TakeThrough(RdFile, window, "PT>", Drop)) return CopyRestFrom(page, start);
    for (int lineBreaks = 0; lineBreaks < 2; ++lineBreaks) {
        TakeIfNext('\r');
        TakeIfNext('\n');
    }
    page.oursSeen = page.changed = true;
}

// After "<" (at byte `start` of the copy) with "!" peeked.
void CommentConstruct(std::int64_t start, PageState& page) {
    const int taken = TakeCommentStart(RdFile);
    if (taken < 3) return WrFile.PutString(taken == 1 ? "<!" : "<!-");
    const CommentOpening opening = TakeCommentOpening(RdFile);
    if (opening.IsMarker()) return DropPreloadBlock(start, opening, page);
    WrFile.PutString("<!--");
    TakeCommentRest(RdFile, opening, Put);
}

// Inside raw text, after "<" (at byte `start` of the copy) with "!" peeked: no
// comment opens there, but a preload block still goes.
void MarkerInRawText(std::int64_t start, PageState& page) {
    Taken taken;
    taken.Add('<');
    if (!TakeMarkerOpening(RdFile, [&taken](const unsigned char* byte, int) { taken.Add(*byte); }))
        return taken.PutBack();
    DropPreloadBlock(start, CommentOpening{' ', kMarkerStart[0], kMarkerStart[1], kMarkerStart[2]}, page);
}

// After "<" with "a" peeked: drops <APPLET CODE="Tov...">...</APPLET> and one line break.
// At the top level, a name that is no applet's is copied whole.
void AppletConstruct(std::int64_t start, PageState& page, bool inRawText) {
    Taken taken;
    taken.Add('<');
    taken.Add(RdFile.Advance());
    const bool opening =
        TakeLetter(taken, 'P') && TakeLetter(taken, 'P') && TakeLetter(taken, 'L') &&
        TakeLetter(taken, 'E') && TakeLetter(taken, 'T') && TakeByte(taken, ' ') &&
        TakeLetter(taken, 'C') && TakeLetter(taken, 'O') && TakeLetter(taken, 'D') &&
        TakeLetter(taken, 'E') && TakeByte(taken, '=') &&
        TakeIf(taken, [](int c) { return c == '"' || c == '\''; }) &&
        TakeLetter(taken, kMarkerStart[0]) && TakeLetter(taken, kMarkerStart[1] - 32) &&
        TakeLetter(taken, kMarkerStart[2] - 32);
    if (!opening) {
        taken.PutBack();
        // "<APPLET" and the blank: the name went whole.
        if (!inRawText && taken.count < 8) TakeRestOfTagName(RdFile, taken.bytes[1], Put);
        return;
    }
    MarkedWindow<9> window;
    while (!window.EndsWith("</APPLET>")) {
        const int c = RdFile.Advance();
        if (c == -1) return CopyRestFrom(page, start);
        window.Push(c);
    }
    TakeIfNext('\r');
    TakeIfNext('\n');
    page.oursSeen = page.changed = true;
}

bool HoldsOnload(const MarkedWindow<7>& window) {
    return IsBlank(window[0]) && window.EndsWith("ONLOAD");
}

void PutWindow(const MarkedWindow<7>& window) {
    for (int k = 0; k < 7; ++k)
        if (window[k] != -1) WrFile.Put(window[k] & 0xFF);
}

// Where an attribute's removal stops, unless its value is quoted.
bool EndsAttribute(int c) { return c == '>' || IsBlank(c); }

void SkipToAttributeEnd() { SkipUntilAny('>', ' ', '\r', '\n', '\t', 0x1A); }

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
        value.ours = RdFile.Peek() == -1 || EndsAttribute(RdFile.Peek());
    } else if (TakeByte(taken, value.quote)) {
        value.quote = 0;
        value.ours = true;
    }
    return value;
}

// Drops a quoted value through its closing quote. When that never comes, the value
// goes only up to the next blank or ">", read again from just after the quote.
void DropQuoted(int quote, const char* copy) {
    const std::int64_t start = RdFile.Position();
    PairToggle pairs;
    for (int c = RdFile.Advance(); c != -1; c = RdFile.Advance())
        if (!pairs.InPair(c) && c == quote) return;
    if (ReadAgainFrom(copy, start)) SkipToAttributeEnd();
}

// Drops what is left of an onload attribute after what TakeOwnValue took: the rest
// of its name, "=" and its value, up to the next blank or ">", a value in quotes
// through its closing quote.
void DropAttributeRest(OwnValue value, const char* copy) {
    if (!value.valueBegun) {
        PairToggle pairs;
        for (int c = RdFile.Peek(); c != -1 && (pairs.InPair(c) || (c != '=' && !EndsAttribute(c)));
             c = RdFile.Peek())
            RdFile.Advance();
        if (RdFile.Peek() == '=') {
            RdFile.Advance();
            const int c = RdFile.Peek();
            if (c == '"' || c == '\'') value.quote = RdFile.Advance();
        }
    }
    if (value.quote != 0)
        DropQuoted(value.quote, copy);
    else
        SkipToAttributeEnd();
}

// With blank and ONLOAD in the window, nothing of them written yet. The attribute
// goes when it is ours: its value is the add tool's, or, outside raw text, a preload
// block or applet of ours came earlier in the page; then the rest of the tag is
// copied and true is returned. Any other onload is written back as it stood, and
// false is returned.
bool RemoveOnloadIfOurs(const MarkedWindow<7>& window, TagEnd& tag, PageState& page, bool inRawText) {
    Taken taken;
    const OwnValue value = TakeOwnValue(taken);
    if (!value.ours && (inRawText || !page.oursSeen)) {
        PutWindow(window);
        taken.PutBack();
        // No quote comes among them after an opening one: the tag's end reads them
        // now as it would have then.
        for (int i = 0; i < taken.count; ++i) tag.Take(static_cast<unsigned char>(taken.bytes[i]), RdFile);
        return false;
    }
    if (!value.ours) DropAttributeRest(value, page.copy);
    page.changed = true;
    TakeUntilTagEnd(RdFile, inRawText ? TagEnd::InRawText() : TagEnd(page.quotes), Put);
    if (RdFile.Peek() == '<') return true;  // ended inside raw text before it
    RdFile.Advance();
    WrFile.Put('>');
    return true;
}

// After "<" with "b" peeked: the tag comes out without its first onload attribute
// that is ours. At the top level, a name that is no body tag's is copied whole, and
// a body tag that holds a quote that never closes ends only with the page: it is
// copied with the rest of the page.
void BodyConstruct(PageState& page, bool inRawText) {
    Taken taken;
    taken.Add('<');
    taken.Add(RdFile.Advance());
    if (!TakeLetter(taken, 'O') || !TakeLetter(taken, 'D') || !TakeLetter(taken, 'Y')) {
        taken.PutBack();
        if (!inRawText) TakeRestOfTagName(RdFile, taken.bytes[1], Put);
        return;
    }
    taken.PutBack();
    if (!inRawText && page.quotes.RunsToPageEnd(RdFile)) return TakeRestOfPage(RdFile, *page.pacer, Put);
    // The window delays the output by seven characters. A byte is marked only when
    // the byte before it leads a pair, so a pair's second byte never hides a name.
    MarkedWindow<7> window;
    TagEnd tag = inRawText ? TagEnd::InRawText() : TagEnd(page.quotes);
    for (;;) {
        if (HoldsOnload(window)) {
            if (RemoveOnloadIfOurs(window, tag, page, inRawText)) return;
            window = MarkedWindow<7>();  // written back: the scan goes on behind it
        }
        if (window[0] != -1) WrFile.Put(window[0] & 0xFF);
        const int c = RdFile.Peek();
        if (c == -1 || tag.EndsAt(c)) {
            window.PushPaired(c == '<' ? -1 : RdFile.Advance());  // a "<" stays for the scan
            return PutWindow(window);
        }
        RdFile.Advance();
        tag.Take(c, RdFile);
        window.PushPaired(c);
    }
}

// After "<" (at byte `start` of the copy) with ch peeked: the applet and body
// constructs; false for any other ch.
bool AppletOrBodyAt(int ch, std::int64_t start, PageState& page, bool inRawText) {
    if (ch >= 0 && IsLetter(ch, 'A'))
        AppletConstruct(start, page, inRawText);
    else if (ch >= 0 && IsLetter(ch, 'B'))
        BodyConstruct(page, inRawText);
    else
        return false;
    return true;
}

// Inside raw text, after "<" with ch peeked: our blocks and applets go wherever they
// stand, and an onload whose value is the add tool's.
bool OursInRawText(int ch, PageState& page) {
    const std::int64_t start = RdFile.Position() - 1;  // where the "<" stood
    if (ch != '!') return AppletOrBodyAt(ch, start, page, true);
    MarkerInRawText(start, page);
    return true;
}

// Copies the page without what is ours; true when something was dropped.
bool RemoveFromPage(const char* copy) {
    PageState page(copy);
    MessagePacer pacer(RdFile);
    page.pacer = &pacer;
    ScanTopLevel(RdFile, pacer, Put, [&](int ch) {
        const std::int64_t start = RdFile.Position() - 1;  // where the "<" stood
        if (ch == '!') {
            CommentConstruct(start, page);
        } else if (!AppletOrBodyAt(ch, start, page, false)) {
            WrFile.Put('<');
            const RawTextName name = TakeRawTextElement(RdFile, page.quotes, pacer, Put,
                                                        [&page](int inner) { return OursInRawText(inner, page); });
            if (name.element < 0) TakeRestOfTagName(RdFile, ch, Put);
        }
        return false;
    });
    return page.changed;
}

}  // namespace

PreloadProbe ProbeInstalledPreload(const char* path) {
    if (RdFile.Open(path) != 0) return PreloadProbe::CannotOpen;
    const LeadBytesInForce pageLeadBytes(LeadBytesOf(EncodingOfOpenPage(RdFile)));
    QuoteEnds quotes(path);
    MessagePacer pacer(RdFile);
    const ProbeFinding found = FindBodyOnload(RdFile, quotes, pacer, true);
    RdFile.Close();
    switch (found) {
        case ProbeFinding::NoBodyOnload: return PreloadProbe::None;
        case ProbeFinding::BodyOnload: return PreloadProbe::Onload;
        case ProbeFinding::BodyOnloadAfterMarker: return PreloadProbe::OnloadAfterMarker;
    }
    return PreloadProbe::None;
}

int SkipUntilAny(int a, int b, int c, int d, int e, int f) {
    PairToggle pairs;
    for (int x = RdFile.Peek(); x != -1; x = RdFile.Peek()) {
        if (!pairs.InPair(x) && (x == a || x == b || x == c || x == d || x == e || x == f)) break;
        RdFile.Advance();
    }
    return 0;
}

RemoveResult RemovePreload(char* outPath, const char* page) {
    if (std::strlen(page) >= static_cast<std::size_t>(kPathSize)) return RemoveResult::CannotCopy;
    char dir[kPathSize], tempPath[kPathSize];
    DirPrefix(dir, page, kNativeSeparators);
    switch (BeginRewrite(outPath, page, dir, "deltov%d.tmp", &tempSerial, tempPath)) {
        case RewriteStart::Ready: break;
        case RewriteStart::CannotCopy: return RemoveResult::CannotCopy;
        case RewriteStart::CannotReadCopy: return RemoveResult::CannotReadCopy;
        case RewriteStart::CannotWrite: return RemoveResult::CannotWrite;
    }
    const LeadBytesInForce pageLeadBytes(LeadBytesOf(EncodingOfOpenPage(RdFile)));
    const bool changed = RemoveFromPage(tempPath);
    if (!FinishRewrite(outPath, tempPath, &tempSerial)) return RemoveResult::WriteFailed;
    return changed ? RemoveResult::Rewritten : RemoveResult::Unchanged;
}

void ResetRemovalState() { tempSerial = 0; }
