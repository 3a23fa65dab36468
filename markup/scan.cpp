/*
 * Tells whether a page has a body tag holding ONLOAD, and whether a marker comment came before it.
 * The top-level scan passes what follows a "<" to SkipComment or BodyTagHoldsOnload; both take
 * bytes from the scan's own reader, so the scan resumes where they stop.
 */
#include "scan.h"

#include "streams.h"
#include "win32.h"

const Reader kSourceReader = {SourceFile::Peek, SourceFile::Advance, SourceFile::Close};
const Reader kRdReader = {RdFile::Peek, RdFile::Advance, RdFile::Close};

bool IsLeadValue(int c) { return IsDBCSLeadByte(static_cast<BYTE>(c & 0xFF)) != FALSE; }

// A ">" after a lead value becomes 0x33E and no longer equals ">"; -1 stays -1 under the OR.
int MarkAfter(int previous, int c) { return IsLeadValue(previous) ? c | 0x300 : c; }

// 0xDF drops the case bit and the mark: "o" - "O" is 0x20 and a marked "O" - "O" is 0x300, both
// masked to 0.
bool IsLetter(int c, char upper) { return ((c - upper) & 0xDF) == 0; }

bool TakeLetters(const Reader& in, const char* upper) {
    for (; *upper != 0; ++upper) {
        if (in.peek() < 0 || !IsLetter(in.peek(), *upper)) return false;
        in.advance();
    }
    return true;
}

bool IsMarkerStart(int c1, int c2, int c3, int next) {
    return c1 == ' ' && c2 == kMarkerStart[0] && c3 == kMarkerStart[1] && next == kMarkerStart[2];
}

namespace {

bool IsProbeBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool WindowMatches(const int* w, const char* letters) {
    for (int k = 0; letters[k] != 0; ++k)
        if (!IsLetter(w[k], letters[k])) return false;
    return true;
}

// After "<" with "b" peeked: true when the tag holds ONLOAD before its ">".
bool BodyTagHoldsOnload(const Reader& in) {
    in.advance();
    if (!TakeLetters(in, "ODY")) return false;
    while (IsProbeBlank(in.peek())) in.advance();
    int w[6];
    for (int& slot : w) {
        slot = in.advance();
        if (slot == '>') return false;
    }
    for (int k = 1; k < 6; ++k) w[k] = MarkAfter(w[k - 1], w[k]);
    for (;;) {
        // Tested before another byte is taken, so an ONLOAD in the first six bytes counts.
        if (WindowMatches(w, "ONLOAD")) return true;
        for (int k = 0; k < 5; ++k) w[k] = w[k + 1];
        w[5] = in.advance();
        if (w[5] == -1) return false;
        w[5] = MarkAfter(w[4], w[5]);
        if (w[5] == '>') return false;
    }
}

}  // namespace

bool SkipComment(const Reader& in) {
    in.advance();  // "!"
    if (in.peek() != '-') return false;
    in.advance();
    if (in.peek() != '-') return false;
    in.advance();
    int a = in.advance();
    int b = MarkAfter(a, in.advance());
    int c = in.advance();
    const bool marker = IsMarkerStart(a, b, c, in.peek());
    for (;;) {
        // Marked only now, since the marker and -1 tests take c as read. "<!---->" ends on the
        // first pass.
        c = MarkAfter(b, c);
        if (a == '-' && b == '-' && c == '>') break;
        a = b;
        b = c;
        c = in.advance();
        if (c == -1) break;
    }
    return marker;
}

ProbeFinding ProbeOnload(const char* path) {
    if (RdFile::Open(path) != 0) return kProbeCannotOpen;
    bool markerSeen = false;
    bool found = false;
    ScanTopLevel(kRdReader, [](int) {}, [&](int ch) {
        // SkipComment stands first in the "||" so that later comments are still consumed once a
        // marker was seen.
        if (ch == '!')
            markerSeen = SkipComment(kRdReader) || markerSeen;
        else if (ch >= 0 && IsLetter(ch, 'B'))
            found = BodyTagHoldsOnload(kRdReader);
        // Stops at the first match, so a marker after that tag is not counted.
        return found;
    });
    RdFile::Close();
    if (!found) return kNoBodyOnload;
    return markerSeen ? kBodyOnloadAfterMarker : kBodyOnload;
}
