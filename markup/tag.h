// One start or end tag as a browser reads it: its name, read once and sorted into the
// kinds the tools look for, and its end through the attribute states.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "ascii.h"
#include "codepage.h"
#include "letters.h"
#include "raw_text.h"
#include "streams.h"

// The kinds of start tag that some scanner of the tools reads.
enum class TagName {
    Body,     // a name that begins with BODY, as older add tools wrote into: the body
              // element's own is BODY whole
    RawText,  // one of the raw-text elements' names, whole
    A,
    Area,
    Link,
    Img,      // a name that begins with IMG, as the image collector has always read it:
              // "<imgsrc=a.gif>" too
    Image,    // IMAGE, which a browser reads as IMG
    Applet,
    Meta,
    Foreign,  // SVG or MATH, whose content is no HTML: no raw text inside
    Other,
};

// What a tag's name is, and how many of its bytes the name takes: all of them up to a
// blank, "/" or ">", but for Body its four letters, the rest of the tag's bytes coming
// after them, as every scanner of both tools has read a body tag.
struct TagNameRead {
    TagName name = TagName::Other;
    int element = -1;  // for RawText: the element, as kRawTextElements lists it
    int length = 0;
    int whole = 0;  // the name's whole length, where the tag's attributes begin
};

// The names sorted whole, with their kinds.
struct SortedName {
    const char* upper;
    TagName name;
    int element;  // for RawText
};

constexpr auto kSortedNames = [] {
    constexpr int kOthers = 8;
    std::array<SortedName, kOthers + kRawTextCount> names{{{"A", TagName::A, -1},
                                                           {"AREA", TagName::Area, -1},
                                                           {"APPLET", TagName::Applet, -1},
                                                           {"LINK", TagName::Link, -1},
                                                           {"META", TagName::Meta, -1},
                                                           {"IMAGE", TagName::Image, -1},
                                                           {"SVG", TagName::Foreign, -1},
                                                           {"MATH", TagName::Foreign, -1}}};
    for (int e = 0; e < kRawTextCount; ++e) names[kOthers + e] = {kRawTextElements[e], TagName::RawText, e};
    return names;
}();

// The sorted names of one initial and one length: two at most ("TEXTAREA" and
// "TEMPLATE", "NOFRAMES" and "NOSCRIPT"), each an index into kSortedNames, -1 for none.
struct SortedNameCandidates {
    signed char first = -1, second = -1;
};

constexpr auto kSortedByInitialAndLength = [] {
    std::array<std::array<SortedNameCandidates, kRawTextLongest + 1>, 26> table;
    for (auto& initial : table) initial.fill(SortedNameCandidates{});  // under table{} alone GCC 12 left them 0
    for (int i = 0; i < static_cast<int>(kSortedNames.size()); ++i) {
        const char* upper = kSortedNames[i].upper;
        SortedNameCandidates& slot = table[upper[0] - 'A'][std::char_traits<char>::length(upper)];
        if (slot.second != -1) throw "three sorted names of one initial and length";
        (slot.first == -1 ? slot.first : slot.second) = static_cast<signed char>(i);
    }
    return table;
}();

// Sorts a name given by its first bytes (at most kHeld of them, as they are) and its
// whole length. The name's first byte is a letter.
class NameSorter {
public:
    static constexpr int kHeld = 10;  // one past the longest name sorted ("PLAINTEXT")
    static_assert(kHeld > kRawTextLongest);
    // Most names have an initial and a length that no sorted name has: those are told
    // here, where the name is read, and only the others are read against names.
    static TagNameRead Sort(const unsigned char* held, int length) {
        const int initial = held[0] & 0xDF;
        if (initial < 'A' || initial > 'Z' || (kLengthsByInitial[initial - 'A'] >> std::min(length, 31) & 1) == 0)
            return {TagName::Other, -1, length, length};
        return SortFurther(held, length);
    }

private:
    // For each initial, a bit for each length of a sorted name (31 for 31 and longer):
    // all lengths from their letters' count on for BODY and IMG, read as beginnings.
    static constexpr auto kLengthsByInitial = [] {
        std::array<std::uint32_t, 26> lengths{};
        for (const SortedName& name : kSortedNames)
            lengths[name.upper[0] - 'A'] |= std::uint32_t{1} << std::char_traits<char>::length(name.upper);
        lengths['B' - 'A'] |= ~std::uint32_t{0} << 4;
        lengths['I' - 'A'] |= ~std::uint32_t{0} << 3;
        return lengths;
    }();
    [[gnu::noinline]] static TagNameRead SortFurther(const unsigned char* held, int length) {
        // BODY and IMG are read as the beginnings of names; the others whole, against
        // the one or two of their initial and length.
        const int initial = held[0] & 0xDF;
        if (initial == 'B' && length >= 4 && Begins(held, "BODY")) return {TagName::Body, -1, 4, length};
        if (initial == 'I' && length >= 3 && Begins(held, "IMG")) return {TagName::Img, -1, length, length};
        if (initial < 'A' || initial > 'Z' || length > kRawTextLongest) return {TagName::Other, -1, length, length};
        const SortedNameCandidates& candidates = kSortedByInitialAndLength[initial - 'A'][length];
        if (candidates.first == -1) return {TagName::Other, -1, length, length};  // most names
        if (Begins(held, kSortedNames[candidates.first].upper)) return Sorted(candidates.first, length);
        if (candidates.second != -1 && Begins(held, kSortedNames[candidates.second].upper))
            return Sorted(candidates.second, length);
        return {TagName::Other, -1, length, length};
    }
    static TagNameRead Sorted(int i, int length) { return {kSortedNames[i].name, kSortedNames[i].element, length, length}; }
    // The held bytes begin with the letters, in any case (there are as many held).
    static bool Begins(const unsigned char* held, const char* upper) {
        for (int k = 0; upper[k] != 0; ++k)
            if (!IsLetter(held[k], upper[k])) return false;
        return true;
    }
};

// The bytes that end a tag's name: a blank, "/" or ">"; a "<" inside it is one of its
// bytes.
constexpr auto kNameEnds = [] {
    std::array<bool, 256> ends{};
    for (const unsigned char c : {' ', '\t', '\n', '\f', '\r', '/', '>'}) ends[c] = true;
    return ends;
}();

inline bool EndsTagName(int c) { return c >= 0 && kNameEnds[c]; }

// An ASCII letter: what a tag's name begins with.
inline bool BeginsTagName(int c) { return IsAsciiLetter(c); }

// A name that reaches past the block read ahead: read on, the reader put back at its
// bookmark.
[[gnu::noinline]] inline TagNameRead ReadLongTagName(ByteReader& in) {
    unsigned char held[NameSorter::kHeld];
    const std::int64_t mark = in.Position();
    int length = 0;
    for (int c = in.Peek(); c != -1 && !EndsTagName(c); c = in.Peek()) {
        if (length < NameSorter::kHeld) held[length] = static_cast<unsigned char>(c);
        ++length;
        in.Advance();
    }
    in.Rewind(mark);
    return NameSorter::Sort(held, length);
}

// After "<" or "</" with a letter peeked: the name, the reader left where it stood.
// Most names end within the block read ahead.
inline TagNameRead ReadTagName(ByteReader& in) {
    const unsigned char* bytes = in.Ahead();
    const int n = in.AheadSize();
    int k = 1;
    while (k < n && !kNameEnds[bytes[k]]) ++k;
    return k < n ? NameSorter::Sort(bytes, k) : ReadLongTagName(in);
}

// Copies the next n bytes (fewer at the end of the page) into bytes and answers how
// many; the reader stays where it stood.
inline int PeekBytes(ByteReader& in, unsigned char* bytes, int n) {
    if (in.AheadSize() >= n) {
        std::memcpy(bytes, in.Ahead(), static_cast<std::size_t>(n));
        return n;
    }
    const std::int64_t mark = in.Position();
    int got = 0;
    while (got < n && in.Peek() != -1) bytes[got++] = static_cast<unsigned char>(in.Advance());
    if (got > 0) in.Rewind(mark);
    return got;
}

// After "<" or "</" with a letter peeked: takes the name; keep gets its bytes.
template <class Keep>
void TakeTagName(ByteReader& in, Keep&& keep) {
    while (in.AheadSize() > 0) {
        const unsigned char* bytes = in.Ahead();
        const int n = in.AheadSize();
        int k = 0;
        while (k < n && !kNameEnds[bytes[k]]) ++k;
        if (k > 0) {
            keep(bytes, k);
            in.Skip(k);
        }
        if (k < n) return;
    }
}

// Follows a tag after its name to the ">" that ends it, through the states a browser
// reads a tag's attributes in: an attribute's name, its "=", its value quoted or not.
// A quote opens a value only where a value begins (after "=" and the blanks after
// it), and the value runs through its closing quote, ">" and "<" inside it being
// text; a quote anywhere else is a byte of a name or of an unquoted value. No byte
// that these states look at is ever the second byte of a pair (codepage.h).
class TagStates {
public:
    TagStates() = default;
    // Where the rest of the tag's name comes first: every byte up to a blank, "/" or
    // ">" is the name's.
    static TagStates InName() {
        TagStates states;
        states.state_ = State::TagName;
        return states;
    }
    // True when the byte c, about to be taken, ends the tag.
    bool EndsAt(int c) const { return c == '>' && !InQuotedValue(); }
    // True while the bytes taken stand inside a quoted value.
    bool InQuotedValue() const { return state_ == State::DoubleQuoted || state_ == State::SingleQuoted; }
    // True when the last byte taken was the "/" of a "/>" (with ">" next, the tag
    // closes itself).
    bool SelfClosing() const { return state_ == State::SelfClosing; }
    // Call with each byte of the tag as it is taken.
    void Take(int c) {
        switch (state_) {
            case State::TagName:
                if (IsTagBlank(c)) state_ = State::BeforeName;
                else if (c == '/') state_ = State::SelfClosing;
                return;
            case State::BeforeName: return BeforeName(c);
            case State::Name:
                if (IsTagBlank(c)) state_ = State::AfterName;
                else if (c == '/') state_ = State::SelfClosing;
                else if (c == '=') state_ = State::BeforeValue;
                return;
            case State::AfterName:
                if (c == '/') state_ = State::SelfClosing;
                else if (c == '=') state_ = State::BeforeValue;
                else if (!IsTagBlank(c)) state_ = State::Name;
                return;
            case State::BeforeValue:
                if (c == '"') state_ = State::DoubleQuoted;
                else if (c == '\'') state_ = State::SingleQuoted;
                else if (!IsTagBlank(c)) state_ = State::Unquoted;
                return;
            case State::DoubleQuoted:
                if (c == '"') state_ = State::AfterQuoted;
                return;
            case State::SingleQuoted:
                if (c == '\'') state_ = State::AfterQuoted;
                return;
            case State::Unquoted:
                if (IsTagBlank(c)) state_ = State::BeforeName;
                return;
            case State::AfterQuoted: return BeforeName(c);
            case State::SelfClosing:
                // A "/" that no ">" follows closes nothing: what comes next stands before a name.
                state_ = State::BeforeName;
                return BeforeName(c);
        }
    }
    // How many of the n bytes belong to the tag before its ">": n when none ends it.
    int Follow(const unsigned char* bytes, int n) {
        for (int k = 0; k < n; ++k) {
            if (InQuotedValue()) {
                const int quote = state_ == State::DoubleQuoted ? '"' : '\'';
                const void* close = std::memchr(bytes + k, quote, static_cast<std::size_t>(n - k));
                if (close == nullptr) return n;
                k = static_cast<int>(static_cast<const unsigned char*>(close) - bytes);
            } else if (state_ == State::Name || state_ == State::Unquoted || state_ == State::TagName) {
                while (k < n && !kStops[bytes[k]]) ++k;  // the bytes that leave either as it is
                if (k == n) return n;
            }
            if (EndsAt(bytes[k])) return k;
            Take(bytes[k]);
        }
        return n;
    }

private:
    enum class State {
        TagName,
        BeforeName,
        Name,
        AfterName,
        BeforeValue,
        DoubleQuoted,
        SingleQuoted,
        Unquoted,
        AfterQuoted,
        SelfClosing,
    };
    void BeforeName(int c) {
        if (c == '/') state_ = State::SelfClosing;
        else if (!IsTagBlank(c)) state_ = State::Name;  // "=" too begins a name here
    }
    // The bytes that can end a name or an unquoted value: blanks, "/", "=" and ">".
    static constexpr auto kStops = [] {
        std::array<bool, 256> stops{};
        for (const unsigned char c : {' ', '\t', '\n', '\f', '\r', '/', '=', '>'}) stops[c] = true;
        return stops;
    }();
    State state_ = State::BeforeName;
};

// The rest of a tag after its name as a reader of its own: Peek shows -1 at the ">"
// that ends the tag (which stays unread) and at the end of the page.
class TagBytes {
public:
    TagBytes(ByteReader& in, const LeadBytes& lead) : in_(in), lead_(lead) {}
    TagBytes(ByteReader&, const LeadBytes&&) = delete;
    int Peek() const {
        const int c = in_.Peek();
        return rule_.EndsAt(c) ? -1 : c;
    }
    int Advance() {
        const int c = Peek();
        if (c != -1) {
            in_.Advance();
            rule_.Take(c);
        }
        return c;
    }
    // With nothing of the tag taken through this reader yet: how many bytes of the
    // block read ahead come before the tag's ">", or -1 when the block does not hold it.
    int RestInBlock() const {
        TagStates fresh;
        const int n = in_.AheadSize();
        const int k = fresh.Follow(in_.Ahead(), n);
        return k < n ? k : -1;
    }
    const unsigned char* Ahead() const { return in_.Ahead(); }
    // Takes n bytes that RestInBlock counted.
    void SkipInBlock(int n) {
        if (n > 0) in_.Skip(n);
    }
    // The tag has no end but the page's: a browser reads no tag there.
    bool RanToPageEnd() const { return in_.Peek() == -1; }
    // ... and a quoted value of it never closed, the end the remove tool and both
    // probes have always read.
    bool QuoteRanToPageEnd() const { return RanToPageEnd() && rule_.InQuotedValue(); }
    const LeadBytes& Lead() const { return lead_; }

private:
    ByteReader& in_;
    const LeadBytes& lead_;
    TagStates rule_;
};

// Takes the rest of a tag after its name through its ">", or to the end of the page,
// the states left as they stand at its end; keep gets every byte, a run at a time.
// True when the ">" came.
template <class Keep>
bool TakeTagRest(ByteReader& in, TagStates& rule, Keep&& keep) {
    while (in.AheadSize() > 0) {
        const int n = in.AheadSize();
        const int k = rule.Follow(in.Ahead(), n);
        if (k > 0) {
            keep(in.Ahead(), k);
            in.Skip(k);
        }
        if (k < n) {
            keep(in.Ahead(), 1);
            in.Skip(1);
            return true;
        }
    }
    return false;
}

template <class Keep>
bool TakeTagRest(ByteReader& in, Keep&& keep) {
    TagStates rule;
    return TakeTagRest(in, rule, keep);
}

namespace tag_detail {

// With the rest of a tag after its name ahead: the states at the page's end when no
// ">" ends the tag, else none. The reader reads on as far as the tag goes and comes
// back to where it stood.
inline bool FollowToPageEnd(ByteReader& in, TagStates& rule) {
    const std::int64_t mark = in.Position();
    bool ended = false;
    while (!ended && in.AheadSize() > 0) {
        const int n = in.AheadSize();
        const int k = rule.Follow(in.Ahead(), n);
        ended = k < n;
        if (!ended) in.Skip(n);
    }
    const bool runs = !ended && !in.Failed();
    if (in.Position() != mark) in.Rewind(mark);
    return runs;
}

}  // namespace tag_detail

// With the rest of a tag after its name ahead: true when no ">" ends it, so that it
// ends only with the page, and a browser reads no tag there.
inline bool TagEndsWithPage(ByteReader& in) {
    TagStates rule;
    return tag_detail::FollowToPageEnd(in, rule);
}

// With the rest of a body tag after the letters BODY ahead (the rest of its name
// first): true when no ">" ends it and a quoted value of it never closes, the end the
// remove tool has always read.
inline bool BodyTagRunsToPageEnd(ByteReader& in) {
    TagStates rule = TagStates::InName();
    return tag_detail::FollowToPageEnd(in, rule) && rule.InQuotedValue();
}
