// Letters and blanks as the scanners match them, and a window of the last bytes taken
// that marks the second byte of a double-byte pair.
#pragma once

#include <algorithm>
#include <cstddef>

#include "codepage.h"
#include "encoding.h"

// A letter position of a window: upper or lower case, marked or not.
inline bool IsLetter(int c, char upper) { return ((c - upper) & 0xDF) == 0; }

// Space, TAB, LF, FF and CR: the blanks between a tag's name and its attributes
// and around an attribute's "=" (markup's whitespace).
inline bool IsTagBlank(int c) { return IsAsciiWhitespace(c); }

// Space, TAB, LF, CR and Ctrl-Z: the blanks that the tools read between a tag's
// attributes, and that end an unquoted value (FF is none; Ctrl-Z is one).
inline bool IsAttributeBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x1A; }

// The last N bytes taken, oldest first; empty slots hold -1. A byte taken after one
// with a lead-byte value, that can end a pair there, is marked, 0x300 ORed in: it is the second byte of a pair
// and equals no single-byte character.
template <int N>
class MarkedWindow {
public:
    explicit MarkedWindow(const LeadBytes& lead) : lead_(&lead) { std::fill(slots_, slots_ + N, -1); }
    explicit MarkedWindow(const LeadBytes&&) = delete;
    // Takes c in, marked when the byte before it has a lead-byte value.
    void Push(int c) { Shift(lead_->Leads(slots_[N - 1]) && lead_->EndsPair(c) ? c | 0x300 : c); }
    // Takes c in, marked only when the byte before it leads a pair (it is not itself
    // a marked second byte).
    void PushPaired(int c) {
        const int previous = slots_[N - 1];
        Shift((previous & 0x300) == 0 && lead_->Leads(previous) && lead_->EndsPair(c) ? c | 0x300 : c);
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

