// Byte matchers shared by both tools' page scanners and rewrites: letter matching,
// windows of marked bytes, comments, the top-level loop, the end of a tag, raw-text
// elements, the body tag and its onload attribute, and the body-onload probe.
// They work on a reader with one byte of lookahead, with the lead bytes of the page's
// encoding, and know nothing of windows; the caller passes what should happen at each
// step of the top level, and where the bytes taken go (a ByteWriter is such a sink).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "codepage.h"
#include "encoding.h"
#include "letters.h"
#include "raw_text.h"
#include "streams.h"
#include "tag.h"

// The first three letters of the marker word, as the marker line writes them.
constexpr char kMarkerStart[] = "Tov";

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

// After "<" with "!" peeked: takes "<!", "<!-" or a whole comment through its end.
// True when it was a marker comment.
inline bool SkipComment(ByteReader& in, const LeadBytes& lead) {
    if (TakeCommentStart(in) < 3) return false;
    const CommentOpening opening = TakeCommentOpening(in);
    TakeCommentRest(in, lead, opening, Drop);
    return opening.IsMarker();
}

// In a rewrite, after "<" with "!" peeked: copies "<!" or "<!-" when no comment opens
// and answers false; else takes the comment's opening, "<!--" not yet written.
template <class Sink>
bool CopyUnlessComment(ByteReader& in, Sink& out, CommentOpening* opening) {
    const int taken = TakeCommentStart(in);
    if (taken < 3) {
        static const unsigned char kStart[] = {'<', '!', '-'};
        out(kStart, taken + 1);
        return false;
    }
    *opening = TakeCommentOpening(in);
    return true;
}

// ... and copies the comment whole from its opening through its "-->".
template <class Sink>
void CopyCommentFrom(ByteReader& in, const LeadBytes& lead, const CommentOpening& opening, Sink& out) {
    static const unsigned char kOpen[] = {'<', '!', '-', '-'};
    out(kOpen, 4);
    TakeCommentRest(in, lead, opening, out);
}

// In a rewrite, after "<" with "!" peeked: copies what comes, a whole comment
// through its "-->".
template <class Sink>
void CopyComment(ByteReader& in, const LeadBytes& lead, Sink& out) {
    CommentOpening opening;
    if (CopyUnlessComment(in, out, &opening)) CopyCommentFrom(in, lead, opening, out);
}

// How many of the first n bytes open nothing: they run up to the first "<", or to a
// lead byte whose second byte is not among them. Pairs are taken whole.
inline int PlainRun(const LeadBytes& lead, const unsigned char* bytes, int n) {
    if (!lead.any) {
        const void* lt = std::memchr(bytes, '<', static_cast<std::size_t>(n));
        return lt == nullptr ? n : static_cast<int>(static_cast<const unsigned char*>(lt) - bytes);
    }
    int k = 0;
    while (k < n && bytes[k] != '<') {
        if (!lead.Leads(bytes[k]))
            ++k;
        else if (k + 1 < n)
            k += 2;
        else
            break;
    }
    return k;
}

// The top level that every scanner and rewrite shares. Each step handles a run of
// bytes that open nothing, or one byte, or a "<" with what follows it, or a run and
// the byte that ended it short of the allowance. step() runs first and answers how
// many bytes the step may take at most (a tag goes whole all the same). A byte after a lead
// byte is the second byte of its pair and opens nothing. plain(bytes, count) gets
// the bytes that open nothing; atTag(ch) runs after a "<" with the next byte ch
// peeked, and returns true to end the scan.
template <class Step, class Plain, class AtTag>
void ScanTopLevel(ByteReader& in, const LeadBytes& lead, Step&& step, Plain&& plain, AtTag&& atTag) {
    PairToggle pairs(lead);
    while (in.Peek() != -1) {
        const std::int64_t allowance = step();
        if (!pairs.Pending()) {
            const int limit = static_cast<int>(std::min<std::int64_t>(in.AheadSize(), allowance));
            const int run = PlainRun(lead, in.Ahead(), limit);
            if (run > 0) {
                plain(in.Ahead(), run);
                in.Skip(run);
                // A run that a byte ended short of the allowance: that byte is this
                // step's too (no look at the window can be due before it).
                if (run == limit || in.Peek() == -1) continue;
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

// The end of a body tag as the removal and the remove tool's probe follow it a byte
// at a time: under the quote rule (QuoteRule), or, inside raw text, where a browser
// reads no tag, at its first ">" or before its first "<", quotes or not, so that it
// never reaches past the end of the raw text.
class TagEnd {
public:
    explicit TagEnd(const LeadBytes& lead) : rule_(lead), pairs_(lead) {}
    explicit TagEnd(const LeadBytes&&) = delete;
    static TagEnd InRawText(const LeadBytes& lead) {
        TagEnd tag(lead);
        tag.inRawText_ = true;
        return tag;
    }
    // True when the peeked byte c ends the tag.
    bool EndsAt(int c) const { return inRawText_ ? (c == '>' || c == '<') && !pairs_.Pending() : rule_.EndsAt(c); }
    // True while the bytes taken stand inside a quoted value.
    bool InQuotedValue() const { return !inRawText_ && rule_.InQuotedValue(); }
    // Call with each byte of the tag as it is taken.
    void Take(int c) {
        if (inRawText_)
            pairs_.IsSecond(c);
        else
            rule_.Take(c);
    }

private:
    QuoteRule rule_;
    PairToggle pairs_;
    bool inRawText_ = false;
};

// Takes the rest of the page; keep gets every byte, a run at a time, step() running
// before each run as at the top level.
template <class Step, class Keep>
[[gnu::noinline]] void TakeRestOfPage(ByteReader& in, Step& step, Keep&& keep) {
    while (in.AheadSize() > 0) {
        const int run = static_cast<int>(std::clamp<std::int64_t>(step(), 1, in.AheadSize()));
        keep(in.Ahead(), run);
        in.Skip(run);
    }
}

// Takes the rest of a tag up to the byte that ends it (see TagEnd), which stays
// unread, or to the end of the input; keep gets every byte taken.
template <class Keep>
void TakeUntilTagEnd(ByteReader& in, TagEnd tag, Keep&& keep) {
    for (int c = in.Peek(); c != -1 && !tag.EndsAt(c); c = in.Peek()) {
        const unsigned char byte = static_cast<unsigned char>(in.Advance());
        keep(&byte, 1);
        tag.Take(c);
    }
}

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

// After "<" with "b" or "B" peeked: takes the letters of "body", in any case, while
// they come; keep gets each. True when all four came: nothing after them is tested,
// so a tag whose name merely begins with them is a body tag too.
template <class Keep>
bool TakeBodyName(ByteReader& in, Keep&& keep) {
    for (const char* letter = "BODY"; *letter != 0; ++letter) {
        const int c = in.Peek();
        if (c < 0 || !IsLetter(c, *letter)) return false;
        const unsigned char byte = static_cast<unsigned char>(in.Advance());
        keep(&byte, 1);
    }
    return true;
}

