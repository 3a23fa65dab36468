#include "removal.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "console.h"
#include "paths.h"
#include "rewrite.h"
#include "scan.h"
#include "streams.h"

namespace {

int tempSerial = 0;
const char* currentCopy;  // the temporary copy being read

// What a construct has taken since its "<", for writing it back unchanged.
struct Taken {
    char bytes[20];
    int count = 0;
    void Add(int c) { bytes[count++] = static_cast<char>(c); }
    void PutBack() const {
        for (int i = 0; i < count; ++i) WrFile::Put(static_cast<unsigned char>(bytes[i]));
    }
};

// Takes the peeked character when it is what `matches` expects.
template <class Match>
bool TakeIf(Taken& taken, Match matches) {
    const int c = RdFile::Peek();
    if (c < 0 || !matches(c)) return false;
    taken.Add(RdFile::Advance());
    return true;
}

bool TakeLetter(Taken& taken, char upper) {
    return TakeIf(taken, [upper](int c) { return IsLetter(c, upper); });
}

bool TakeByte(Taken& taken, int expected) {
    return TakeIf(taken, [expected](int c) { return c == expected; });
}

void TakeIfNext(int c) {
    if (RdFile::Peek() == c) RdFile::Advance();
}

// A block or element that never closes is not dropped: the page is copied
// unchanged from its "<" (at `start` in the copy) to its end. A failed read is no
// end: it stays failed, so that the page is put back.
void CopyRestFrom(long start) {
    if (RdFile::Failed() || RdFile::Open(currentCopy) != 0) return;
    while (RdFile::Position() < start && RdFile::Peek() != -1) RdFile::Advance();
    while (RdFile::Peek() != -1) WrFile::Put(RdFile::Advance());
}

// Drops the preload block after its marker comment's first characters c1..c3,
// through the first P, T, ">" and up to two line breaks after it.
void DropPreloadBlock(long start, int c1, int c2, int c3) {
    int w0 = c1, w1 = MarkAfter(c1, c2), w2 = c3;
    for (;;) {
        w2 = MarkAfter(w1, w2);
        if (IsLetter(w0, 'P') && IsLetter(w1, 'T') && w2 == '>') break;
        if (RdFile::Peek() == -1) return CopyRestFrom(start);
        w0 = w1;
        w1 = w2;
        w2 = RdFile::Advance();
    }
    for (int lineBreaks = 0; lineBreaks < 2; ++lineBreaks) {
        TakeIfNext('\r');
        TakeIfNext('\n');
    }
}

void CopyComment(int c1, int c2, int c3) {
    WrFile::PutString("<!--");
    for (int c : {c1, c2, c3})
        if (c != -1) WrFile::Put(c);
    int w0 = c1, w1 = MarkAfter(c1, c2), w2 = c3;
    for (;;) {
        w2 = MarkAfter(w1, w2);
        if (w0 == '-' && w1 == '-' && w2 == '>') return;
        if (RdFile::Peek() == -1) return;
        const int byte = RdFile::Advance();
        WrFile::Put(byte);
        w0 = w1;
        w1 = w2;
        w2 = byte;
    }
}

// After "<" with "!" peeked.
void CommentConstruct(long start) {
    Taken taken;
    taken.Add('<');
    taken.Add(RdFile::Advance());
    if (!TakeByte(taken, '-') || !TakeByte(taken, '-')) return taken.PutBack();
    const int c1 = RdFile::Advance(), c2 = RdFile::Advance(), c3 = RdFile::Advance();
    if (IsMarkerStart(c1, c2, c3, RdFile::Peek()))
        DropPreloadBlock(start, c1, c2, c3);
    else
        CopyComment(c1, c2, c3);
}

bool WindowEndsApplet(const int* w) {
    return w[0] == '<' && w[1] == '/' && IsLetter(w[2], 'A') && IsLetter(w[3], 'P') &&
           IsLetter(w[4], 'P') && IsLetter(w[5], 'L') && IsLetter(w[6], 'E') &&
           IsLetter(w[7], 'T') && w[8] == '>';
}

// After "<" with "a" peeked: drops <APPLET CODE="Tov...">...</APPLET> and one line break.
void AppletConstruct(long start) {
    Taken taken;
    taken.Add('<');
    taken.Add(RdFile::Advance());
    const bool opening =
        TakeLetter(taken, 'P') && TakeLetter(taken, 'P') && TakeLetter(taken, 'L') &&
        TakeLetter(taken, 'E') && TakeLetter(taken, 'T') && TakeByte(taken, ' ') &&
        TakeLetter(taken, 'C') && TakeLetter(taken, 'O') && TakeLetter(taken, 'D') &&
        TakeLetter(taken, 'E') && TakeByte(taken, '=') &&
        TakeIf(taken, [](int c) { return c == '"' || c == '\''; }) &&
        TakeLetter(taken, kMarkerStart[0]) && TakeLetter(taken, kMarkerStart[1] - 32) &&
        TakeLetter(taken, kMarkerStart[2] - 32);
    if (!opening) return taken.PutBack();
    int w[9];
    std::fill(w, w + 9, -1);
    for (;;) {
        const int c = RdFile::Advance();
        if (c == -1) return CopyRestFrom(start);
        std::memmove(w, w + 1, 8 * sizeof w[0]);
        w[8] = MarkAfter(w[7], c);
        if (WindowEndsApplet(w)) break;
    }
    TakeIfNext('\r');
    TakeIfNext('\n');
}

// Marks a character whose predecessor is the first byte of a double-byte pair.
int MarkPaired(int previous, int c) {
    return (previous & 0x300) == 0 && IsLeadValue(previous) ? c | 0x300 : c;
}

bool WindowHoldsOnload(const int* w) {
    return IsBlank(w[0]) && IsLetter(w[1], 'O') && IsLetter(w[2], 'N') && IsLetter(w[3], 'L') &&
           IsLetter(w[4], 'O') && IsLetter(w[5], 'A') && IsLetter(w[6], 'D');
}

// After "<" with "b" peeked: the tag comes out without its first onload attribute.
void BodyConstruct() {
    Taken taken;
    taken.Add('<');
    taken.Add(RdFile::Advance());
    if (!TakeLetter(taken, 'O') || !TakeLetter(taken, 'D') || !TakeLetter(taken, 'Y'))
        return taken.PutBack();
    taken.PutBack();
    // The window delays the output by seven characters.
    int w[7];
    std::fill(w, w + 7, -1);
    for (;;) {
        if (WindowHoldsOnload(w)) break;
        if (w[0] != -1) WrFile::Put(w[0] & 0xFF);
        std::memmove(w, w + 1, 6 * sizeof w[0]);
        w[6] = MarkPaired(w[5], RdFile::Advance());
        if (w[6] == -1 || w[6] == '>') {
            for (int c : w)
                if (c != -1) WrFile::Put(c & 0xFF);
            return;
        }
    }
    SkipUntilAny('>', ' ', '\r', '\n', '\t', 0x1A);
    CopyUntil('>');
    RdFile::Advance();
    WrFile::Put('>');
}

void RemoveFromPage() {
    ScanTopLevel(kRdReader, WrFile::Put, [](int ch) {
        const long start = RdFile::Position() - 1;  // where the "<" stood
        if (ch == '!')
            CommentConstruct(start);
        else if (ch >= 0 && IsLetter(ch, 'A'))
            AppletConstruct(start);
        else if (ch >= 0 && IsLetter(ch, 'B'))
            BodyConstruct();
        else
            WrFile::Put('<');
        return false;
    });
}

}  // namespace

int ProbeInstalledPreload(const char* path) {
    switch (ProbeOnload(path)) {
        case kProbeCannotOpen: return -1;
        case kNoBodyOnload: return 0;
        case kBodyOnload: return 1;
        case kBodyOnloadAfterMarker: return 123;
    }
    return 0;
}

int SkipUntilAny(int a, int b, int c, int d, int e, int f) {
    bool second = false;
    for (int x = RdFile::Peek(); x != -1; x = RdFile::Peek()) {
        if (second)
            second = false;
        else if (IsLeadValue(x))
            second = true;
        else if (x == a || x == b || x == c || x == d || x == e || x == f)
            break;
        RdFile::Advance();
    }
    return 0;
}

int RemovePreload(char* outPath, const char* page) {
    if (std::strlen(page) >= static_cast<std::size_t>(kPathSize)) return -1;
    char dir[kPathSize], tempPath[kPathSize];
    DirPrefix(dir, page, kNativeSeparators);
    switch (BeginRewrite(outPath, page, dir, "deltov%d.tmp", &tempSerial, tempPath)) {
        case RewriteStart::Ready: break;
        case RewriteStart::CannotCopy: return -1;
        case RewriteStart::CannotReadCopy: return -5;
        case RewriteStart::CannotWrite: return -6;
    }
    currentCopy = tempPath;
    RemoveFromPage();
    return FinishRewrite(outPath, tempPath, &tempSerial) ? 0 : -7;
}

void ResetRemovalState() { tempSerial = 0; }
