// Byte-matching pieces shared by both tools' page scanners: the readers as one
// interface, the trail mark, letter matching, the comment rule and the body-onload
// probe. These are byte matchers with one byte of lookahead, not HTML parsers.
#pragma once

#include "console.h"

// One of the one-byte-lookahead readers of the streams.
struct Reader {
    int (*peek)();
    int (*advance)();
    void (*close)();
};
extern const Reader kSourceReader;  // SourceFile
extern const Reader kRdReader;      // RdFile

// The first three letters of the marker word, as the marker line writes them.
constexpr char kMarkerStart[] = "Tov";

bool IsLeadValue(int c);  // by its low eight bits
// c, with 0x300 ORed in when the character held before it has a lead-byte value.
int MarkAfter(int previous, int c);
// A letter position of a window: upper or lower case, marked or not.
bool IsLetter(int c, char upper);

// Consumes the letters (given in upper case) while they match in any case; false at
// the first that does not, which stays unread.
bool TakeLetters(const Reader& in, const char* upper);

// The three characters after "<!--" and the one peeked after them open a marker
// comment: a space and the marker word's first three letters, exactly.
bool IsMarkerStart(int c1, int c2, int c3, int next);

// After "<" with "!" peeked: consumes "!", "-", "-" as far as they come, then the
// comment through its first unmarked "-->". True when it is a marker comment:
// "<!-- " followed by the marker word's first three letters.
bool SkipComment(const Reader& in);

// The top level that every scanner and rewrite shares. Each step handles one plain
// byte, or a "<" with what follows it, and lets the window handle one message first.
// A byte after a lead byte is the second byte of its pair and opens nothing.
// plain(c) gets each byte that opens nothing; atTag(ch) runs after a "<" with the
// next byte ch peeked and returns true to end the scan.
template <class Plain, class AtTag>
void ScanTopLevel(const Reader& in, Plain plain, AtTag atTag) {
    bool second = false;
    while (in.peek() != -1) {
        PumpOneMessage();
        const int c = in.peek();
        const bool isSecond = second;
        second = !isSecond && IsLeadValue(c);
        in.advance();
        if (c != '<' || isSecond)
            plain(c);
        else if (atTag(in.peek()))
            return;
    }
}

// What the body-onload probe found.
enum ProbeFinding {
    kProbeCannotOpen = -1,
    kNoBodyOnload = 0,
    kBodyOnload = 1,              // a body tag carries onload
    kBodyOnloadAfterMarker = 2,   // ... and a marker comment came before it
};
// Reads the page through RdFile up to the first body tag holding "ONLOAD" in any case.
ProbeFinding ProbeOnload(const char* path);
