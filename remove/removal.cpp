#include "removal.h"

#include <cstdint>
#include <cstring>

#include "console.h"
#include "paths.h"
#include "rewrite.h"
#include "scan.h"
#include "streams.h"

namespace {

int tempSerial = 0;

// Where a construct began: the "<" at byte `start` of the temporary copy `copy`.
struct Origin {
    const char* copy;
    std::int64_t start;
};

// What a construct has taken since its "<", for writing it back unchanged.
struct Taken {
    char bytes[20];
    int count = 0;
    void Add(int c) { bytes[count++] = static_cast<char>(c); }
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

// A block or element that never closes is not dropped: the page is copied
// unchanged from its "<" to its end, read again from the copy. A failed read is no
// end: it stays failed, so that the page is put back.
void CopyRestFrom(const Origin& origin) {
    if (RdFile.Failed() || RdFile.Open(origin.copy) != 0) return;
    while (RdFile.Position() < origin.start && RdFile.Peek() != -1) RdFile.Advance();
    while (RdFile.Peek() != -1) WrFile.Put(RdFile.Advance());
}

// Drops the rest of a preload block after its marker comment's opening, through the
// first P, T, ">" and up to two line breaks after it.
void DropPreloadBlock(const Origin& origin, const CommentOpening& opening) {
    MarkedWindow<3> window;
    for (int c : {opening.c1, opening.c2, opening.c3}) window.Push(c);
    if (!TakeThrough(RdFile, window, "PT>", Drop)) return CopyRestFrom(origin);
    for (int lineBreaks = 0; lineBreaks < 2; ++lineBreaks) {
        TakeIfNext('\r');
        TakeIfNext('\n');
    }
}

// After "<" with "!" peeked.
void CommentConstruct(const Origin& origin) {
    const int taken = TakeCommentStart(RdFile);
    if (taken < 3) return WrFile.PutString(taken == 1 ? "<!" : "<!-");
    const CommentOpening opening = TakeCommentOpening(RdFile);
    if (opening.IsMarker()) return DropPreloadBlock(origin, opening);
    WrFile.PutString("<!--");
    TakeCommentRest(RdFile, opening, Put);
}

// After "<" with "a" peeked: drops <APPLET CODE="Tov...">...</APPLET> and one line break.
void AppletConstruct(const Origin& origin) {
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
    if (!opening) return taken.PutBack();
    MarkedWindow<9> window;
    while (!window.EndsWith("</APPLET>")) {
        const int c = RdFile.Advance();
        if (c == -1) return CopyRestFrom(origin);
        window.Push(c);
    }
    TakeIfNext('\r');
    TakeIfNext('\n');
}

bool HoldsOnload(const MarkedWindow<7>& window) {
    return IsBlank(window[0]) && window.EndsWith("ONLOAD");
}

// After "<" with "b" peeked: the tag comes out without its first onload attribute.
void BodyConstruct() {
    Taken taken;
    taken.Add('<');
    taken.Add(RdFile.Advance());
    if (!TakeLetter(taken, 'O') || !TakeLetter(taken, 'D') || !TakeLetter(taken, 'Y'))
        return taken.PutBack();
    taken.PutBack();
    // The window delays the output by seven characters. A byte is marked only when
    // the byte before it leads a pair, so a pair's second byte never hides a name.
    MarkedWindow<7> window;
    while (!HoldsOnload(window)) {
        if (window[0] != -1) WrFile.Put(window[0] & 0xFF);
        window.PushPaired(RdFile.Advance());
        if (window[6] == -1 || window[6] == '>') {
            for (int k = 0; k < 7; ++k)
                if (window[k] != -1) WrFile.Put(window[k] & 0xFF);
            return;
        }
    }
    SkipUntilAny('>', ' ', '\r', '\n', '\t', 0x1A);
    CopyUntil('>');
    RdFile.Advance();
    WrFile.Put('>');
}

void RemoveFromPage(const char* copy) {
    ScanTopLevel(RdFile, MessagePacer(RdFile), Put, [copy](int ch) {
        const Origin origin{copy, RdFile.Position() - 1};  // where the "<" stood
        if (ch == '!')
            CommentConstruct(origin);
        else if (ch >= 0 && IsLetter(ch, 'A'))
            AppletConstruct(origin);
        else if (ch >= 0 && IsLetter(ch, 'B'))
            BodyConstruct();
        else
            WrFile.Put('<');
        return false;
    });
}

}  // namespace

PreloadProbe ProbeInstalledPreload(const char* path) {
    if (RdFile.Open(path) != 0) return PreloadProbe::CannotOpen;
    const ProbeFinding found = FindBodyOnload(RdFile, MessagePacer(RdFile));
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
    RemoveFromPage(tempPath);
    return FinishRewrite(outPath, tempPath, &tempSerial) ? RemoveResult::Rewritten
                                                         : RemoveResult::WriteFailed;
}

void ResetRemovalState() { tempSerial = 0; }
