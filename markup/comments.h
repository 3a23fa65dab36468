// Comments as a browser reads them, and the marker comment that opens the preload
// block.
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

// Where a comment ends, as a browser reads it after "<!--": at the first ">" after
// "--" or "--!" (any more dashes between), the opening's dashes counting for "-->":
// "<!-->" and "<!--->" are whole comments. Dashes, "!" and ">" are never second bytes
// of pairs (codepage.h).
class CommentEnd {
public:
    // Call with each byte after "<!--" in order; true when c is the ">" that ends it.
    bool Take(int c) {
        switch (state_) {
            case State::Start: return Next(c == '-' ? State::StartDash : State::Text, c);
            case State::StartDash: return Next(c == '-' ? State::End : State::Text, c);
            case State::Text: state_ = c == '-' ? State::EndDash : State::Text; return false;
            case State::EndDash: state_ = c == '-' ? State::End : State::Text; return false;
            case State::End:
                if (c == '>') return true;
                state_ = c == '!' ? State::Bang : c == '-' ? State::End : State::Text;
                return false;
            case State::Bang:
                if (c == '>') return true;
                state_ = c == '-' ? State::EndDash : State::Text;
                return false;
        }
        return false;
    }
    // How many of the n bytes come before the ">" that ends the comment: n when none.
    int Follow(const unsigned char* bytes, int n) {
        for (int k = 0; k < n; ++k) {
            if (state_ == State::Text) {
                const void* dash = std::memchr(bytes + k, '-', static_cast<std::size_t>(n - k));
                if (dash == nullptr) return n;
                k = static_cast<int>(static_cast<const unsigned char*>(dash) - bytes);
            }
            if (Take(bytes[k])) return k;
        }
        return n;
    }

private:
    enum class State { Start, StartDash, Text, EndDash, End, Bang };
    // At the comment's first two bytes a ">" ends it at once.
    bool Next(State next, int c) {
        state_ = next;
        return c == '>';
    }
    State state_ = State::Start;
};

// The bytes after "<!--" that the comment opening takes: up to three, fewer when the
// comment or the page ends before, and the byte peeked after them (-1 for none).
struct CommentOpening {
    int c1, c2, c3, next;
    int taken = 3;
    bool ended = false;  // the comment ended among them ("<!-->", "<!--->")
    // "<!-- " and the marker word's first three letters, exactly.
    bool IsMarker() const {
        return c1 == ' ' && c2 == kMarkerStart[0] && c3 == kMarkerStart[1] && next == kMarkerStart[2];
    }
};

inline CommentOpening TakeCommentOpening(ByteReader& in) {
    CommentOpening opening{-1, -1, -1, -1, 0, false};
    CommentEnd end;
    for (int* slot : {&opening.c1, &opening.c2, &opening.c3}) {
        if (in.Peek() == -1) break;
        *slot = in.Advance();
        ++opening.taken;
        if ((opening.ended = end.Take(*slot))) break;
    }
    opening.next = opening.ended ? -1 : in.Peek();
    return opening;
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

// Takes the rest of a comment through the ">" that ends it (CommentEnd), or to the
// end of the input. keep(bytes, count) gets every byte taken, the opening's included.
template <class Keep>
void TakeCommentRest(ByteReader& in, const CommentOpening& opening, Keep&& keep) {
    CommentEnd end;
    for (int c : {opening.c1, opening.c2, opening.c3}) {
        if (c == -1) continue;
        const unsigned char byte = static_cast<unsigned char>(c);
        keep(&byte, 1);
        if (end.Take(c)) return;
    }
    while (in.AheadSize() > 0) {
        const int n = in.AheadSize();
        const int k = end.Follow(in.Ahead(), n);
        const int run = k < n ? k + 1 : n;
        keep(in.Ahead(), run);
        in.Skip(run);
        if (k < n) return;
    }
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
