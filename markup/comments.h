// Comments as the scanners read them: "<!--" through the first "-->" whose bytes are
// no second bytes of pairs, and the marker comment that opens the preload block.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "codepage.h"
#include "letters.h"
#include "streams.h"

// The marker word, which the block's first line carries, and its first three
// letters, by which a comment is first told as one that may open a block: the
// remove tool then reads the rest of it.
constexpr char kMarkerWord[] = "Tovarine";
constexpr char kMarkerStart[] = {kMarkerWord[0], kMarkerWord[1], kMarkerWord[2], 0};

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
void TakeCommentRest(ByteReader& in, const LeadBytes& lead, const CommentOpening& opening, Keep&& keep) {
    MarkedWindow<3> window(lead);
    for (int c : {opening.c1, opening.c2, opening.c3}) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c != -1) keep(&byte, 1);
        window.Push(c);
    }
    TakeThrough(in, window, "-->", keep);
}

// Bytes that are dropped.
inline void Drop(const unsigned char*, int) {}

// Inside raw text, where no comment opens, after "<" with "!" peeked: takes the
// bytes of a marker comment's opening while they come; keep gets them. True when
// all came, with the marker word's third letter peeked.
template <class Keep>
bool TakeMarkerOpening(ByteReader& in, Keep&& keep) {
    static constexpr char kOpening[] = {'!', '-', '-', ' ', kMarkerStart[0], kMarkerStart[1], 0};
    for (const char* p = kOpening; *p != 0; ++p) {
        if (in.Peek() != *p) return false;
        const unsigned char byte = static_cast<unsigned char>(in.Advance());
        keep(&byte, 1);
    }
    return in.Peek() == kMarkerStart[2];
}
