// Double-byte characters of the system's ANSI code page: which byte values lead a
// pair, read once from the system into a table of 256 flags.
#pragma once

#include <array>

// Fills the table from the system's code page. The driver does it at start; tests
// do it again after they switch the code page.
void LoadLeadBytes();

namespace codepage_detail {
extern std::array<bool, 256> g_lead;
extern bool g_anyLead;
}

// True when the byte (by its low eight bits) leads a double-byte character.
inline bool IsLeadByte(int c) { return codepage_detail::g_lead[c & 0xFF]; }
// False in a code page of single bytes only.
inline bool HasLeadBytes() { return codepage_detail::g_anyLead; }

// Tells, byte by byte along a text, which bytes are the second byte of a pair: such a
// byte is never taken for a quote, a blank, a separator or the start of a tag.
class PairToggle {
public:
    // Call for every byte in order; true when c is the second byte of a pair.
    bool IsSecond(int c) {
        const bool second = second_;
        second_ = !second && IsLeadByte(c);
        return second;
    }
    // Call for every byte in order; true when c is either byte of a pair.
    bool InPair(int c) { return IsSecond(c) || second_; }
    // True when the last byte given leads a pair whose second byte has not come.
    bool Pending() const { return second_; }

private:
    bool second_ = false;
};
