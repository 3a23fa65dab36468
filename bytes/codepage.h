// Double-byte characters: which byte values lead a pair. The system's ANSI code page
// gives one table; a page in another encoding brings its own (encoding.h). A table
// is a value: whoever reads a text is handed the table of that text's encoding.
#pragma once

#include <array>

// Which byte values lead a double-byte character in one encoding, and which bytes
// below 0x80 can end one. As a browser's decoder reads it, a lead byte pairs with any
// byte from 0x80 on (one that ends no character of the code page makes a pair that
// decodes to U+FFFD), and with a byte below 0x80 only when that byte can end a pair
// there; any other byte stands alone, and so does the lead byte before it. No byte
// below 0x40 ends a pair in any code page, so "<", ">", quotes, "=", "-" and blanks
// are never second bytes.
struct LeadBytes {
    std::array<bool, 256> lead{};
    std::array<bool, 128> asciiTrail = DefaultAsciiTrail();
    bool any = false;  // false in an encoding of single bytes only

    // The values from first to last lead a pair too.
    constexpr LeadBytes& Add(int first, int last) {
        for (int b = first; b <= last; ++b) lead[b] = true;
        any = any || first <= last;
        return *this;
    }
    // Of the bytes below 0x80, only those from first to last end a pair.
    constexpr LeadBytes& AsciiTrail(int first, int last) {
        asciiTrail.fill(false);
        return AlsoAsciiTrail(first, last);
    }
    constexpr LeadBytes& AlsoAsciiTrail(int first, int last) {
        for (int b = first; b <= last; ++b) asciiTrail[b] = true;
        return *this;
    }
    // True when the byte (by its low eight bits) leads a double-byte character.
    bool Leads(int c) const { return lead[c & 0xFF]; }
    // True when the byte, right after a lead byte, is that pair's second byte.
    bool EndsPair(int c) const { return (c & 0x80) != 0 || asciiTrail[c & 0x7F]; }

private:
    // 0x40 to 0x7E, as Shift_JIS, GBK and Big5 have it.
    static constexpr std::array<bool, 128> DefaultAsciiTrail() {
        std::array<bool, 128> trail{};
        for (int b = 0x40; b <= 0x7E; ++b) trail[b] = true;
        return trail;
    }
};

// The table of the code page (932, 936, 949, 950 or 54936; none for any other).
LeadBytes LeadBytesOfCodePage(unsigned codePage);

// The table of the system's code page, as the system tells it now.
LeadBytes SystemLeadBytes();
// The table of file names (names.h): the system's on Linux, where names are bytes of
// the locale's character set; none on Windows, where the tools hold names in UTF-8.
LeadBytes NameLeadBytes();

// Tells, byte by byte along a text, which bytes are the second byte of a pair: such a
// byte is never taken for a quote, a blank, a separator or the start of a tag. It
// reads the table it is given, which must outlive it.
class PairToggle {
public:
    explicit PairToggle(const LeadBytes& lead) : lead_(&lead) {}
    explicit PairToggle(const LeadBytes&&) = delete;
    // Call for every byte in order; true when c is the second byte of a pair.
    bool IsSecond(int c) {
        const bool second = second_ && lead_->EndsPair(c);
        second_ = !second && lead_->lead[c & 0xFF];
        return second;
    }
    // Call for every byte in order; true when c is either byte of a pair.
    bool InPair(int c) { return IsSecond(c) || second_; }
    // True when the last byte given leads a pair whose second byte has not come.
    bool Pending() const { return second_; }
    // True when the table has any lead byte at all.
    bool Any() const { return lead_->any; }

private:
    const LeadBytes* lead_;
    bool second_ = false;
};
