// Double-byte characters: which byte values lead a pair. The system's ANSI code page
// gives one table, read once from the system; a page in another encoding brings its
// own. The scanners read the table in force, which is the system's unless a scan has
// put its page's table in force.
#pragma once

#include <array>

// Which byte values lead a double-byte character in one encoding.
struct LeadBytes {
    std::array<bool, 256> lead{};
    bool any = false;  // false in an encoding of single bytes only

    // The values from first to last lead a pair too.
    constexpr LeadBytes& Add(int first, int last) {
        for (int b = first; b <= last; ++b) lead[b] = true;
        any = any || first <= last;
        return *this;
    }
};

// Fills the system's table from its code page and puts it in force. The driver does
// it at start; tests do it again after they switch the code page.
void LoadLeadBytes();
// The system's table, as LoadLeadBytes read it.
const LeadBytes& SystemLeadBytes();
// The table of file names (names.h): the system's on Linux, where names are bytes of
// the locale's character set; none on Windows, where the tools hold names in UTF-8.
const LeadBytes& NameLeadBytes();

namespace codepage_detail {
extern LeadBytes g_inForce;
}

// Puts a table in force for as long as it lives; the one before comes back after.
class LeadBytesInForce {
public:
    explicit LeadBytesInForce(const LeadBytes& lead) : saved_(codepage_detail::g_inForce) {
        codepage_detail::g_inForce = lead;
    }
    ~LeadBytesInForce() { codepage_detail::g_inForce = saved_; }
    LeadBytesInForce(const LeadBytesInForce&) = delete;
    LeadBytesInForce& operator=(const LeadBytesInForce&) = delete;

private:
    LeadBytes saved_;
};

// True when the byte (by its low eight bits) leads a double-byte character.
inline bool IsLeadByte(int c) { return codepage_detail::g_inForce.lead[c & 0xFF]; }
// False in a code page of single bytes only.
inline bool HasLeadBytes() { return codepage_detail::g_inForce.any; }

// Tells, byte by byte along a text, which bytes are the second byte of a pair: such a
// byte is never taken for a quote, a blank, a separator or the start of a tag. It
// follows the table in force, or the one it is given.
class PairToggle {
public:
    PairToggle() = default;
    explicit PairToggle(const LeadBytes& lead) : lead_(&lead) {}
    // Call for every byte in order; true when c is the second byte of a pair.
    bool IsSecond(int c) {
        const bool second = second_;
        second_ = !second && lead_->lead[c & 0xFF];
        return second;
    }
    // Call for every byte in order; true when c is either byte of a pair.
    bool InPair(int c) { return IsSecond(c) || second_; }
    // True when the last byte given leads a pair whose second byte has not come.
    bool Pending() const { return second_; }

private:
    const LeadBytes* lead_ = &codepage_detail::g_inForce;
    bool second_ = false;
};
