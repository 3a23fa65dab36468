// Byte matchers shared by both tools' page scanners: letter matching, windows of
// marked bytes, the comment rule, the top-level loop and the body-onload probe.
// They work on a reader with one byte of lookahead and know nothing of windows;
// the caller passes what should happen at each step of the top level.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codepage.h"
#include "streams.h"

// The first three letters of the marker word, as the marker line writes them.
constexpr char kMarkerStart[] = "Tov";

// A letter position of a window: upper or lower case, marked or not.
inline bool IsLetter(int c, char upper) { return ((c - upper) & 0xDF) == 0; }

// c, with 0x300 ORed in when the byte before it has a lead-byte value: a marked byte
// is the second byte of a pair and equals no single-byte character.
inline int MarkAfter(int previous, int c) { return IsLeadByte(previous) ? c | 0x300 : c; }

// The last N bytes taken, oldest first; empty slots hold -1.
template <int N>
class MarkedWindow {
public:
    MarkedWindow() { std::fill(slots_, slots_ + N, -1); }
    // Takes c in, marked when the byte before it has a lead-byte value.
    void Push(int c) { Shift(MarkAfter(slots_[N - 1], c)); }
    // Takes c in, marked only when the byte before it leads a pair (it is not itself
    // a marked second byte).
    void PushPaired(int c) {
        const int previous = slots_[N - 1];
        Shift((previous & 0x300) == 0 && IsLeadByte(previous) ? c | 0x300 : c);
    }
    int operator[](int i) const { return slots_[i]; }
    // True when the window ends with `pattern`: letters match in either case, marked
    // or not; every other byte matches exactly, so never a marked byte.
    template <std::size_t Size>
    bool EndsWith(const char (&pattern)[Size]) const {
        constexpr int length = static_cast<int>(Size) - 1;
        static_assert(length <= N);
        for (int k = 0; k < length; ++k) {
            const int c = slots_[N - length + k], p = pattern[k];
            const bool letter = (p >= 'A' && p <= 'Z') || (p >= 'a' && p <= 'z');
            if (letter ? !IsLetter(c, static_cast<char>(p & 0xDF)) : c != p) return false;
        }
        return true;
    }

private:
    void Shift(int c) {
        std::copy(slots_ + 1, slots_ + N, slots_);
        slots_[N - 1] = c;
    }
    int slots_[N];
};

// Takes the letters (given in upper case) while they match in any case; false at the
// first that does not, which stays unread.
inline bool TakeLetters(ByteReader& in, const char* upper) {
    for (; *upper != 0; ++upper) {
        if (!IsLetter(in.Peek(), *upper) || in.Peek() < 0) return false;
        in.Advance();
    }
    return true;
}

// After "<" with "!" peeked: takes "!", then "-" and "-" as far as they come. Returns
// how many of the three were taken; 3 opens a comment.
inline int TakeCommentStart(ByteReader& in) {
    in.Advance();
    int taken = 1;
    while (taken < 3 && in.Peek() == '-') {
        in.Advance();
        ++taken;
    }
    return taken;
}

// The three bytes after "<!--", taken whatever they are (-1 past the end), and the
// byte peeked after them.
struct CommentOpening {
    int c1, c2, c3, next;
    // "<!-- " and the marker word's first three letters, exactly.
    bool IsMarker() const {
        return c1 == ' ' && c2 == kMarkerStart[0] && c3 == kMarkerStart[1] && next == kMarkerStart[2];
    }
};

inline CommentOpening TakeCommentOpening(ByteReader& in) {
    const int c1 = in.Advance(), c2 = in.Advance(), c3 = in.Advance();
    return {c1, c2, c3, in.Peek()};
}

// Takes bytes into the window until it ends with `end` (whose last byte is no letter)
// or the input ends; keep(bytes, count) gets every byte taken. Bytes go a run at a
// time up to the next candidate for the last byte of `end`: only the last four of a
// run can matter to the window (three, and the one that marks the first of them).
template <int N, std::size_t Size, class Keep>
bool TakeThrough(ByteReader& in, MarkedWindow<N>& window, const char (&end)[Size], Keep&& keep) {
    while (!window.EndsWith(end)) {
        const int ahead = in.AheadSize();
        if (ahead == 0) return false;
        const unsigned char* bytes = in.Ahead();
        const void* last = std::memchr(bytes, end[Size - 2], static_cast<std::size_t>(ahead));
        const int run = last == nullptr ? ahead : static_cast<const unsigned char*>(last) - bytes + 1;
        keep(bytes, run);
        for (int k = std::max(0, run - 4); k < run; ++k) window.Push(bytes[k]);
        in.Skip(run);
    }
    return true;
}

// Takes the rest of a comment through the first "-->" after its "<!--" (none of the
// three marked), or to the end of the input. keep(bytes, count) gets every byte
// taken, the opening's three included (those past the end excepted).
template <class Keep>
void TakeCommentRest(ByteReader& in, const CommentOpening& opening, Keep&& keep) {
    MarkedWindow<3> window;
    for (int c : {opening.c1, opening.c2, opening.c3}) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c != -1) keep(&byte, 1);
        window.Push(c);
    }
    TakeThrough(in, window, "-->", keep);
}

// Bytes that are dropped.
inline void Drop(const unsigned char*, int) {}

// After "<" with "!" peeked: takes "<!", "<!-" or a whole comment through its end.
// True when it was a marker comment.
inline bool SkipComment(ByteReader& in) {
    if (TakeCommentStart(in) < 3) return false;
    const CommentOpening opening = TakeCommentOpening(in);
    TakeCommentRest(in, opening, Drop);
    return opening.IsMarker();
}

// How many of the first n bytes open nothing: they run up to the first "<", or to a
// lead byte whose second byte is not among them. Pairs are taken whole.
inline int PlainRun(const unsigned char* bytes, int n) {
    if (!HasLeadBytes()) {
        const void* lt = std::memchr(bytes, '<', static_cast<std::size_t>(n));
        return lt == nullptr ? n : static_cast<int>(static_cast<const unsigned char*>(lt) - bytes);
    }
    int k = 0;
    while (k < n && bytes[k] != '<') {
        if (!IsLeadByte(bytes[k]))
            ++k;
        else if (k + 1 < n)
            k += 2;
        else
            break;
    }
    return k;
}

// The top level that every scanner and rewrite shares. Each step handles a run of
// bytes that open nothing, or one byte, or a "<" with what follows it. step() runs
// first and answers how many bytes the step may take at most. A byte after a lead
// byte is the second byte of its pair and opens nothing. plain(bytes, count) gets
// the bytes that open nothing; atTag(ch) runs after a "<" with the next byte ch
// peeked, and returns true to end the scan.
template <class Step, class Plain, class AtTag>
void ScanTopLevel(ByteReader& in, Step&& step, Plain&& plain, AtTag&& atTag) {
    PairToggle pairs;
    while (in.Peek() != -1) {
        const std::int64_t allowance = step();
        if (!pairs.Pending()) {
            const int run = PlainRun(in.Ahead(), static_cast<int>(std::min<std::int64_t>(in.AheadSize(), allowance)));
            if (run > 0) {
                plain(in.Ahead(), run);
                in.Skip(run);
                continue;
            }
        }
        const int c = in.Advance();
        const unsigned char byte = static_cast<unsigned char>(c);
        if (pairs.InPair(c) || c != '<')
            plain(&byte, 1);
        else if (atTag(in.Peek()))
            return;
    }
}

// What the body-onload probe found.
enum class ProbeFinding {
    NoBodyOnload,
    BodyOnload,             // a body tag carries onload
    BodyOnloadAfterMarker,  // ... and a marker comment came before it
};

namespace scan_detail {
inline bool IsProbeBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// After "<" with "b" peeked: true when the tag holds ONLOAD before its ">".
inline bool BodyTagHoldsOnload(ByteReader& in) {
    in.Advance();
    if (!TakeLetters(in, "ODY")) return false;
    while (IsProbeBlank(in.Peek())) in.Advance();
    MarkedWindow<6> window;
    for (int k = 0; k < 6; ++k) {
        const int c = in.Advance();
        if (c == '>') return false;
        window.Push(c);
    }
    for (;;) {
        if (window.EndsWith("ONLOAD")) return true;
        const int c = in.Advance();
        if (c == -1) return false;
        window.Push(c);
        if (window[5] == '>') return false;
    }
}
}  // namespace scan_detail

// Scans an open page up to the first body tag holding "ONLOAD" in any case, noting
// whether a marker comment came before it.
template <class Step>
ProbeFinding FindBodyOnload(ByteReader& in, Step&& step) {
    bool markerSeen = false;
    bool found = false;
    ScanTopLevel(in, step, Drop, [&](int ch) {
        if (ch == '!')
            markerSeen = SkipComment(in) || markerSeen;
        else if (ch >= 0 && IsLetter(ch, 'B'))
            found = scan_detail::BodyTagHoldsOnload(in);
        return found;
    });
    if (!found) return ProbeFinding::NoBodyOnload;
    return markerSeen ? ProbeFinding::BodyOnloadAfterMarker : ProbeFinding::BodyOnload;
}
