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
#include "streams.h"

// The first three letters of the marker word, as the marker line writes them.
constexpr char kMarkerStart[] = "Tov";

// A letter position of a window: upper or lower case, marked or not.
inline bool IsLetter(int c, char upper) { return ((c - upper) & 0xDF) == 0; }

// Space, TAB, LF, FF and CR: the blanks between a tag's name and its attributes
// and around an attribute's "=" (markup's whitespace).
inline bool IsTagBlank(int c) { return IsAsciiWhitespace(c); }

// Space, TAB, LF, CR and Ctrl-Z: the blanks that the tools read between a tag's
// attributes, and that end an unquoted value (FF is none; Ctrl-Z is one).
inline bool IsAttributeBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x1A; }

// The last N bytes taken, oldest first; empty slots hold -1. A byte taken after one
// with a lead-byte value is marked, 0x300 ORed in: it is the second byte of a pair
// and equals no single-byte character.
template <int N>
class MarkedWindow {
public:
    explicit MarkedWindow(const LeadBytes& lead) : lead_(&lead) { std::fill(slots_, slots_ + N, -1); }
    explicit MarkedWindow(const LeadBytes&&) = delete;
    // Takes c in, marked when the byte before it has a lead-byte value.
    void Push(int c) { Shift(lead_->Leads(slots_[N - 1]) ? c | 0x300 : c); }
    // Takes c in, marked only when the byte before it leads a pair (it is not itself
    // a marked second byte).
    void PushPaired(int c) {
        const int previous = slots_[N - 1];
        Shift((previous & 0x300) == 0 && lead_->Leads(previous) ? c | 0x300 : c);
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
    const LeadBytes* lead_;
    int slots_[N];
};

// Takes the letters (given in upper case) while they match in any case; false at the
// first that does not, which stays unread. `in` is a ByteReader, or a reader over one
// with its Peek and Advance.
template <class Reader>
bool TakeLetters(Reader& in, const char* upper) {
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

// Whether a quoted value of a tag closes: most close within the block read ahead;
// for the others the file is read once, to where each quote stands last outside a
// double-byte pair (a quote is no lead byte, so a pair count begun anywhere before
// a value's opening quote agrees with one begun after it). Both read the page's file
// again, apart from the page's own reader; when such a read fails, the page's reader
// fails too (ByteReader::FailReading), so that no scan takes an answer that a whole
// read would not give: its caller sees a page that could not be read.
class QuoteEnds {
public:
    // page: the scan's reader, open on the file that is read again.
    QuoteEnds(ByteReader& page, const LeadBytes& lead) : page_(page), lead_(lead) {}
    QuoteEnds(ByteReader&, const LeadBytes&&) = delete;
    // With `in` just past an opening quote: true when a like quote follows that is no
    // second byte.
    bool Closes(const ByteReader& in, int quote) {
        if (InBlockAhead(in, quote)) return true;
        if (!known_) FindLastQuotes();
        return (quote == '"' ? lastDouble_ : lastSingle_) >= in.Position();
    }
    // With `in` just after a tag's name: true when the tag holds a quoted value that
    // never closes, so that it ends only with the page (see TagEnd).
    bool RunsToPageEnd(const ByteReader& in);

private:
    // Puts the page's second reader at byte `at`; false when it cannot be read (the
    // page's reader then fails).
    bool ReadAheadFrom(std::int64_t at) {
        if (ahead_.Failed() || ahead_.Position() > at || !aheadOpen_) {
            aheadOpen_ = ahead_.Open(page_.Path()) == 0;
            if (!aheadOpen_) return PageUnread();
        }
        while (ahead_.Position() < at && ahead_.AheadSize() > 0)
            ahead_.Skip(static_cast<int>(std::min<std::int64_t>(ahead_.AheadSize(), at - ahead_.Position())));
        return !ahead_.Failed() || PageUnread();
    }
    // The page's file could not be read again: neither can the page be read whole.
    bool PageUnread() {
        page_.FailReading();
        return false;
    }
    bool InBlockAhead(const ByteReader& in, int quote) const {
        const unsigned char* bytes = in.Ahead();
        const int n = in.AheadSize();
        if (!lead_.any) return std::memchr(bytes, quote, static_cast<std::size_t>(n)) != nullptr;
        PairToggle pairs(lead_);
        for (int k = 0; k < n; ++k)
            if (!pairs.IsSecond(bytes[k]) && bytes[k] == quote) return true;
        return false;
    }
    void FindLastQuotes() {
        known_ = true;
        ByteReader file;  // silent: its failure is the page reader's
        if (file.Open(page_.Path()) != 0) {
            PageUnread();
            return;
        }
        PairToggle pairs(lead_);
        std::int64_t lastDouble = -1, lastSingle = -1;
        while (file.AheadSize() > 0) {
            const unsigned char* bytes = file.Ahead();
            const int n = file.AheadSize();
            if (!lead_.any) {
                // No pairs: the last quotes of the block are found from its end.
                lastDouble = LastIn(bytes, n, '"', file.Position(), lastDouble);
                lastSingle = LastIn(bytes, n, '\'', file.Position(), lastSingle);
            } else {
                for (int k = 0; k < n; ++k) {
                    if (pairs.IsSecond(bytes[k])) continue;
                    if (bytes[k] == '"') lastDouble = file.Position() + k;
                    if (bytes[k] == '\'') lastSingle = file.Position() + k;
                }
            }
            file.Skip(n);
        }
        if (file.Failed()) {
            PageUnread();
            return;
        }
        lastDouble_ = lastDouble;
        lastSingle_ = lastSingle;
    }
    // The position of the last byte c among the n bytes from `at` on, else `before`.
    // The bytes near the end are read first, where a common quote stands; a rare one
    // is looked for in long runs.
    static std::int64_t LastIn(const unsigned char* bytes, int n, unsigned char c, std::int64_t at,
                               std::int64_t before) {
        constexpr int kNearEnd = 256;
        for (int k = n - 1; k >= std::max(0, n - kNearEnd); --k)
            if (bytes[k] == c) return at + k;
        std::int64_t last = before;
        const unsigned char* end = bytes + std::max(0, n - kNearEnd);
        for (const unsigned char* p = bytes; p < end; ++p) {
            p = static_cast<const unsigned char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)));
            if (p == nullptr) break;
            last = at + (p - bytes);
        }
        return last;
    }
    ByteReader& page_;
    const LeadBytes& lead_;
    bool known_ = false;
    std::int64_t lastDouble_ = -1, lastSingle_ = -1;
    // Reads on past the block read ahead where a tag does, a block at a time, and only
    // forward as the scan goes on: a tag is followed there from where the block ended.
    ByteReader ahead_;  // silent: its failure is the page reader's
    bool aheadOpen_ = false;
};

// Follows a tag after its name to the ">" that ends it: the first ">" outside quoted
// values and double-byte pairs. A value is quoted when it begins with a quote after
// "=" (blanks allowed around "="), and runs through its closing quote. A quote that
// never closes runs to the end of the page: a tag holding one has no end but the
// page's (QuoteEnds::RunsToPageEnd tells it before the tag is read). Read with a
// QuoteEnds, such a quote opens no value instead, and the tag ends at its first ">":
// that is how a tag is read that the scan has found to end.
class TagEnd {
public:
    explicit TagEnd(const LeadBytes& lead) : pairs_(lead) {}
    explicit TagEnd(const LeadBytes&&) = delete;
    TagEnd(QuoteEnds& quotes, const LeadBytes& lead) : quotes_(&quotes), pairs_(lead) {}
    TagEnd(QuoteEnds&, const LeadBytes&&) = delete;
    // A body tag inside raw text, where the browser reads no tag: it ends at its
    // first ">", or before its first "<", quotes or not, so that it never reaches
    // past the end of the raw text.
    static TagEnd InRawText(const LeadBytes& lead) {
        TagEnd tag(lead);
        tag.inRawText_ = true;
        return tag;
    }
    // True when the peeked byte c ends the tag.
    bool EndsAt(int c) const {
        return (c == '>' || (inRawText_ && c == '<')) && quote_ == 0 && !pairs_.Pending();
    }
    // True while the bytes taken stand inside a quoted value (one that closes, when
    // read with a QuoteEnds).
    bool InQuotedValue() const { return quote_ != 0; }
    // Call with each byte of the tag as it is taken from `in`.
    void Take(int c, const ByteReader& in) {
        TakeWith(c, [&] { return quotes_ == nullptr || quotes_->Closes(in, c); });
    }
    // Call with each byte of the tag, for a TagEnd made without QuoteEnds.
    void Take(int c) {
        TakeWith(c, [] { return true; });
    }

private:
    template <class Closes>
    void TakeWith(int c, Closes&& closes) {
        const bool second = pairs_.IsSecond(c);
        if (inRawText_) return;
        if (quote_ != 0) {
            if (!second && c == quote_) quote_ = 0;
        } else if (second) {
            afterEquals_ = false;
        } else if (c == '=') {
            afterEquals_ = true;
        } else if (!IsTagBlank(c)) {
            if (afterEquals_ && (c == '"' || c == '\'') && closes()) quote_ = c;
            afterEquals_ = false;
        }
    }
    QuoteEnds* quotes_ = nullptr;
    PairToggle pairs_;
    int quote_ = 0;            // the quote of the value being taken
    bool afterEquals_ = false;  // "=" came, and blanks at most since
    bool inRawText_ = false;
};

namespace scan_detail {
// Follows `tag` over n bytes; true when one of them ends it.
inline bool EndsAmong(TagEnd& tag, const unsigned char* bytes, int n) {
    for (int k = 0; k < n; ++k) {
        if (tag.EndsAt(bytes[k])) return true;
        tag.Take(bytes[k]);
    }
    return false;
}
}  // namespace scan_detail

// Most tags end within the block read ahead; the others are followed on through the
// page's second reader, which only ever moves forward. When the file cannot be read
// again the page's reader fails and ends, and the answer is no.
[[gnu::noinline]] inline bool QuoteEnds::RunsToPageEnd(const ByteReader& in) {
    TagEnd tag(lead_);
    if (scan_detail::EndsAmong(tag, in.Ahead(), in.AheadSize())) return false;
    if (!ReadAheadFrom(in.Position() + in.AheadSize())) return false;
    while (ahead_.AheadSize() > 0) {
        if (scan_detail::EndsAmong(tag, ahead_.Ahead(), ahead_.AheadSize())) return false;
        ahead_.Skip(ahead_.AheadSize());
    }
    if (ahead_.Failed()) return PageUnread();
    return tag.InQuotedValue();
}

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
        tag.Take(c, in);
    }
}

template <class Keep>
void TakeUntilTagEnd(ByteReader& in, const LeadBytes& lead, QuoteEnds& quotes, Keep&& keep) {
    TakeUntilTagEnd(in, TagEnd(quotes, lead), keep);
}

// ... and the ">" too, when it comes.
template <class Keep>
void TakeThroughTagEnd(ByteReader& in, const LeadBytes& lead, QuoteEnds& quotes, Keep&& keep) {
    TakeUntilTagEnd(in, lead, quotes, keep);
    if (in.Peek() != '>') return;
    const unsigned char byte = static_cast<unsigned char>(in.Advance());
    keep(&byte, 1);
}

// Elements whose text a browser reads as text, never as tags, up to the element's
// own end tag. PLAINTEXT has none: its text runs to the end of the page.
constexpr const char* kRawTextElements[] = {"SCRIPT",  "STYLE",   "TITLE",    "TEXTAREA",
                                            "XMP",     "IFRAME",  "NOEMBED",  "NOFRAMES",
                                            "NOSCRIPT", "TEMPLATE", "PLAINTEXT"};
constexpr int kRawTextCount = static_cast<int>(std::size(kRawTextElements));
constexpr int kPlaintext = kRawTextCount - 1;

// For each letter from "A" to "Z", the names that begin with it, one bit each.
constexpr auto kRawTextByInitial = [] {
    std::array<unsigned, 26> byInitial{};
    for (int e = 0; e < kRawTextCount; ++e) byInitial[kRawTextElements[e][0] - 'A'] |= 1u << e;
    return byInitial;
}();

// The names that begin with c, in any case; none for most bytes.
inline unsigned RawTextNamesBeginningWith(int c) {
    const int upper = c & 0xDF;
    return c >= 0 && upper >= 'A' && upper <= 'Z' ? kRawTextByInitial[upper - 'A'] : 0;
}

// A name ends at a blank, "/" or ">".
inline bool EndsTagName(int c) { return IsTagBlank(c) || c == '/' || c == '>'; }

// An ASCII letter: what a tag's name begins with.
inline bool BeginsTagName(int c) { return c >= 0 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }

// A tag's name begins with the letter after "<" or "</" and runs to a blank, "/" or
// ">", whatever stands between: a "<" inside a name opens nothing ("<title<body>" is
// one tag). After "<" that ch followed, and what a construct took of the name (the
// "/" of an end tag never): takes the rest of the name, when a name began there and
// a "<" stands in it; keep gets its bytes. A name without one is left to the top
// level, which reads it as plain bytes all the same. Double-byte pairs play no part:
// none of the bytes that end a name is a second byte where a browser reads the page.
namespace scan_detail {
// TakeRestOfTagName where a "<" may stand in the name.
template <class Keep>
[[gnu::noinline]] void TakeTagNameWithLessThan(ByteReader& in, int ch, Keep&& keep) {
    if (ch == '/') {
        const unsigned char slash = static_cast<unsigned char>(in.Advance());
        keep(&slash, 1);
        if (!BeginsTagName(in.Peek())) return;
    }
    for (;;) {
        const unsigned char* bytes = in.Ahead();
        const int left = in.AheadSize();
        int run = 0;
        while (run < left && !EndsTagName(bytes[run])) ++run;
        if (run == 0) return;
        keep(bytes, run);
        in.Skip(run);
        if (run < left) return;
    }
}
}  // namespace scan_detail

// The bytes that end a tag's name, and "<".
constexpr auto kNameStops = [] {
    std::array<bool, 256> stops{};
    for (const unsigned char c : {' ', '\t', '\n', '\f', '\r', '/', '>', '<'}) stops[c] = true;
    return stops;
}();

template <class Keep>
inline void TakeRestOfTagName(ByteReader& in, int ch, Keep&& keep) {
    // Most names were taken whole by the construct that read them.
    if (const int c = in.Peek(); ch != '/' && c >= 0 && kNameStops[c] && c != '<') return;
    const unsigned char* bytes = in.Ahead();
    const int n = in.AheadSize();
    int k = 0;
    if (ch == '/') {
        if (n == 0 || bytes[0] != '/' || (n > 1 && !BeginsTagName(bytes[1]))) return;
        k = 1;
    } else if (!BeginsTagName(ch)) {
        return;
    }
    while (k < n && !kNameStops[bytes[k]]) ++k;
    if (k < n && bytes[k] != '<') return;  // the name ends before any "<"
    scan_detail::TakeTagNameWithLessThan(in, ch, keep);
}

// What TakeRawTextName took.
struct RawTextName {
    int element = -1;  // the element whose name came whole, or -1
    int taken = 0;     // letters taken
};

namespace scan_detail {
// TakeRawTextName after "<" with the initial of the names `candidates` peeked.
template <class Keep>
RawTextName TakeRawTextNameOf(ByteReader& in, unsigned candidates, Keep&& keep) {
    RawTextName name;
    for (;;) {
        const int c = in.Peek();
        unsigned next = 0;
        // Only the names still matching are read: a shorter one may have ended already.
        for (unsigned left = c >= 0 ? candidates : 0; left != 0; left &= left - 1) {
            const int e = std::countr_zero(left);
            const char letter = kRawTextElements[e][name.taken];
            if (letter != 0 && IsLetter(c, letter)) next |= 1u << e;
        }
        if (next == 0) break;
        candidates = next;
        const unsigned char byte = static_cast<unsigned char>(in.Advance());
        keep(&byte, 1);
        ++name.taken;
    }
    if (!EndsTagName(in.Peek())) return name;
    for (unsigned left = candidates; left != 0; left &= left - 1)
        if (kRawTextElements[std::countr_zero(left)][name.taken] == 0) name.element = std::countr_zero(left);
    return name;
}
}  // namespace scan_detail

// After "<": takes letters, in any case, while they go on the name of a raw-text
// element; keep gets them. The first byte that goes on none stays unread.
template <class Keep>
RawTextName TakeRawTextName(ByteReader& in, Keep&& keep) {
    // Most tags begin no such name; the others are read against at most three names.
    const unsigned candidates = RawTextNamesBeginningWith(in.Peek());
    if (candidates == 0) return {};
    return scan_detail::TakeRawTextNameOf(in, candidates, keep);
}

// After "<" with "/" peeked: takes "/" and the element's name while they come, and
// a whole end tag through its ">" (see TagEnd), or to the end of the page when it
// holds a quote that never closes. True when it was the end tag.
template <class Step, class Keep>
bool TakeEndTag(ByteReader& in, const LeadBytes& lead, int element, QuoteEnds& quotes, Step& step, Keep&& keep) {
    const unsigned char slash = static_cast<unsigned char>(in.Advance());
    keep(&slash, 1);
    for (const char* letter = kRawTextElements[element]; *letter != 0; ++letter) {
        const int c = in.Peek();
        if (c < 0 || !IsLetter(c, *letter)) return false;
        const unsigned char byte = static_cast<unsigned char>(in.Advance());
        keep(&byte, 1);
    }
    if (!EndsTagName(in.Peek())) return false;
    if (quotes.RunsToPageEnd(in))
        TakeRestOfPage(in, step, keep);
    else
        TakeThroughTagEnd(in, lead, quotes, keep);
    return true;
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

// Nothing inside raw text is looked at.
inline bool NothingInside(int) { return false; }

// After "<" (given to plain already, when it is kept): takes a raw-text element
// whole when one starts here: its start tag, its text and its end tag (none for
// PLAINTEXT), or to the end of the input; plain gets every byte. Inside the text
// nothing is recognised but the end tag, not even "<!--", and what inner(ch) takes
// itself: it runs after a "<", not given to plain, with ch peeked, and returns true
// when it took what follows, the "<" written as its own. Returns the name taken:
// when it is no raw-text element's, only the letters that began one were taken. A
// start tag that holds a quote that never closes takes the rest of the page.
template <class Step, class Plain, class Inner>
RawTextName TakeRawTextElement(ByteReader& in, const LeadBytes& lead, QuoteEnds& quotes, Step& step, Plain&& plain,
                               Inner&& inner) {
    const RawTextName name = TakeRawTextName(in, plain);
    if (name.element < 0) return name;
    if (quotes.RunsToPageEnd(in)) {
        TakeRestOfPage(in, step, plain);
        return name;
    }
    TakeThroughTagEnd(in, lead, quotes, plain);
    ScanTopLevel(in, lead, step, plain, [&](int ch) {
        static const unsigned char kLessThan = '<';
        if (ch == '/' && name.element != kPlaintext) {
            plain(&kLessThan, 1);
            return TakeEndTag(in, lead, name.element, quotes, step, plain);
        }
        if (!inner(ch)) plain(&kLessThan, 1);
        return false;
    });
    return name;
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

// The onload attribute's name in a body tag, found in the last bytes taken after the
// tag's name: ONLOAD in any case, and the blank in front of it. The probes take the
// name wherever it stands in the tag; the removal takes it after a blank only.
class OnloadName {
public:
    explicit OnloadName(const LeadBytes& lead) : window_(lead) {}
    explicit OnloadName(const LeadBytes&&) = delete;
    // Takes c in, marked when the byte before it has a lead-byte value.
    void Push(int c) { window_.Push(c); }
    // Takes c in, marked only when the byte before it leads a pair.
    void PushPaired(int c) { window_.PushPaired(c); }
    // The last six bytes taken are ONLOAD.
    bool Holds() const { return window_.EndsWith("ONLOAD"); }
    // ... and the byte before them is a blank.
    bool HoldsAfterBlank() const { return IsAttributeBlank(window_[0]) && Holds(); }
    // The bytes held, oldest first; -1 in a slot not yet filled.
    const MarkedWindow<7>& Bytes() const { return window_; }

private:
    MarkedWindow<7> window_;
};

// What the body-onload probe found.
enum class ProbeFinding {
    NoBodyOnload,
    BodyOnload,             // a body tag carries onload
    BodyOnloadAfterMarker,  // ... and a marker comment came before it
};

// What a caller reads along the probe's pass: nothing, by default.
struct ReadNothingAlong {
    // Gets the bytes of a body tag that the probe takes after the tag's name.
    void BodyTagBytes(const unsigned char*, int) {}
    // Runs after a "<" of the top level that opened no comment, body tag or raw-text
    // element, with ch peeked and `name` taken: the rest of the tag is the caller's.
    void AtTag(int, const RawTextName&) {}
};

// At the top level of a scan that reads on after a tag's name, after "<" with "b" or
// "B" peeked: a body tag that holds a quote that never closes hides the rest of the
// page, which is taken; else the rest of the name is taken, as TakeRestOfTagName
// takes it.
template <class Step>
void TakeBodyTagName(ByteReader& in, QuoteEnds& quotes, Step& step) {
    if (TakeBodyName(in, Drop) && quotes.RunsToPageEnd(in))
        TakeRestOfPage(in, step, Drop);
    else
        TakeRestOfTagName(in, 'b', Drop);
}

namespace scan_detail {
// After "<" with "b" peeked: true when the tag holds ONLOAD before its end; along
// gets the bytes after the name. At the top level, where tags are read, a name that
// is no body tag's is taken whole, and a body tag that holds a quote that never
// closes takes the rest of the page and holds nothing.
template <class Along, class Step>
bool BodyTagHoldsOnload(ByteReader& in, const LeadBytes& lead, QuoteEnds& quotes, Along& along, Step& step,
                        bool topLevel) {
    if (!TakeBodyName(in, Drop)) {
        if (topLevel) TakeRestOfTagName(in, 'b', Drop);
        return false;
    }
    if (topLevel && quotes.RunsToPageEnd(in)) {
        TakeRestOfPage(in, step, Drop);
        return false;
    }
    OnloadName onload(lead);
    bool found = false;
    TakeUntilTagEnd(in, topLevel ? TagEnd(quotes, lead) : TagEnd::InRawText(lead), [&](const unsigned char* byte, int) {
        along.BodyTagBytes(byte, 1);
        onload.Push(*byte);
        found = found || onload.Holds();
    });
    return found;
}
}  // namespace scan_detail

// Scans an open page up to the first body tag holding "ONLOAD" in any case, noting
// whether a marker comment came before it. Raw text is skipped as comments are;
// with `inRawTextToo`, marker comments and body tags are looked for there as well
// (the remove tool takes what older conversions put there). `along` may read other
// tags on the same pass (see ReadNothingAlong).
template <class Step, class Along = ReadNothingAlong>
ProbeFinding FindBodyOnload(ByteReader& in, const LeadBytes& lead, QuoteEnds& quotes, Step& step, bool inRawTextToo,
                            Along&& along = {}) {
    bool markerSeen = false;
    bool found = false;
    auto inRawText = [&](int ch) {
        if (!inRawTextToo || found) return false;
        if (ch == '!')
            markerSeen = TakeMarkerOpening(in, Drop) || markerSeen;
        else if (ch >= 0 && IsLetter(ch, 'B'))
            found = scan_detail::BodyTagHoldsOnload(in, lead, quotes, along, step, false);
        else
            return false;
        return true;
    };
    ScanTopLevel(in, lead, step, Drop, [&](int ch) {
        if (ch == '!') {
            markerSeen = SkipComment(in, lead) || markerSeen;
        } else if (ch >= 0 && IsLetter(ch, 'B')) {
            found = scan_detail::BodyTagHoldsOnload(in, lead, quotes, along, step, true);
        } else if (const RawTextName name = TakeRawTextElement(in, lead, quotes, step, Drop, inRawText);
                   name.element < 0) {
            along.AtTag(ch, name);
            TakeRestOfTagName(in, ch, Drop);
        }
        return found;
    });
    if (!found) return ProbeFinding::NoBodyOnload;
    return markerSeen ? ProbeFinding::BodyOnloadAfterMarker : ProbeFinding::BodyOnload;
}
