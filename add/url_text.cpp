/*
 * Reads an attribute value one character at a time, with its character references decoded.
 * ValueReader::Next does the stepping, and TrimmedValue and IsAbsoluteUrl run on it, so a blank or
 * a colon written as a reference counts like a plain one. Spans point into the text as written,
 * still undecoded; PutDecoded turns single characters into output bytes.
 */
#include "url_text.h"

#include <cstring>

#include "ascii.h"

namespace {

constexpr long kReplacement = 0xFFFD;

struct NamedReference {
    const char* name;  // after "&", with its ";"
    char value;
};
// The ";" is part of each name and case matters: "&lt" and "&Amp;" match nothing and stay as
// written.
constexpr NamedReference kNamed[] = {
    {"amp;", '&'}, {"AMP;", '&'}, {"lt;", '<'},     {"LT;", '<'},     {"gt;", '>'},
    {"GT;", '>'},  {"quot;", '"'}, {"QUOT;", '"'}, {"apos;", '\''},
};

// What browsers take numeric references to 0x80-0x9F for: windows-1252's characters
// (the five it leaves undefined stay as they are).
constexpr long kWindows1252[32] = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178,
};

// 'a' has the value 10: a digit in base 16, but -1 in base 10, which ends the number.
int DigitValue(char c, int base) {
    const int value = HexDigitValue(c);
    return value < base ? value : -1;
}

long CharacterOf(long number) {
    if (number == 0 || number > 0x10FFFF || (number >= 0xD800 && number <= 0xDFFF)) return kReplacement;
    // For example, "&#146;" is 0x92, so row 18 gives 0x2019.
    if (number >= 0x80 && number <= 0x9F) return kWindows1252[number - 0x80];
    return number;
}

// After "&#": the numeric reference through its ";", or length 0 when there is none.
ValueChar NumericReference(const char* text) {
    int i = 0;
    int base = 10;
    if (text[i] == 'x' || text[i] == 'X') {
        base = 16;
        ++i;
    }
    const int firstDigit = i;
    long number = 0;
    // Holding the number once it is past the limit keeps a long run of digits from overflowing it.
    for (int digit; (digit = DigitValue(text[i], base)) >= 0; ++i)
        number = number > 0x10FFFF ? number : number * base + digit;  // past U+10FFFF it stays past
    if (i == firstDigit || text[i] != ';') return {0, false, 0};
    // The length counts "&#" and ";" too: for "&#x41;" i is 3, which makes 6.
    return {CharacterOf(number), true, 2 + i + 1};
}

// The reference at text, which begins with "&", or length 0 when there is none.
ValueChar Reference(const char* text) {
    if (text[1] == '#') return NumericReference(text + 2);
    for (const NamedReference& named : kNamed) {
        const std::size_t length = std::strlen(named.name);
        if (std::strncmp(text + 1, named.name, length) == 0)
            return {named.value, true, static_cast<int>(length) + 1};
    }
    return {0, false, 0};
}

bool IsBlankOrControl(const ValueChar& c) { return c.value >= 0 && c.value <= 0x20; }

bool IsSchemeChar(long c) {
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

// Not to be called at the end of the text: it would step over the NUL.
ValueChar ValueReader::Next() {
    const int byte = static_cast<unsigned char>(*at_);
    ValueChar c{byte, false, 1};
    // A lead byte just before the NUL is taken alone, so the reader cannot jump past the end.
    if (lead_.Leads(byte) && at_[1] != 0 && lead_.EndsPair(static_cast<unsigned char>(at_[1]))) {
        c.length = 2;
    } else if (byte == '&') {
        const ValueChar reference = Reference(at_);
        if (reference.length > 0) c = reference;
    }
    at_ += c.length;
    return c;
}

ValueSpan TrimmedValue(const char* text, const LeadBytes& lead) {
    ValueReader reader(text, lead);
    ValueSpan span{text, text};
    bool begun = false;
    while (!reader.AtEnd()) {
        const char* at = reader.Position();
        const ValueChar c = reader.Next();
        if (IsBlankOrControl(c) && !begun) continue;
        if (!begun) span.begin = at;
        begun = true;
        // The end moves only past non-blanks: " a b&#32;" gives "a b", its inner blank kept.
        if (!IsBlankOrControl(c)) span.end = reader.Position();
    }
    if (!begun) span.begin = span.end = reader.Position();
    return span;
}

bool IsAbsoluteUrl(ValueSpan span, const LeadBytes& lead) {
    ValueReader reader(span.begin, lead);
    if (reader.Position() == span.end) return false;
    const ValueChar first = reader.Next();
    if (first.value == '/' || first.value == '\\') return true;
    if (!IsAsciiLetter(first.value)) return false;
    while (reader.Position() < span.end) {
        const ValueChar c = reader.Next();
        if (c.value == ':') return true;
        // "a/b:c" stops here at the "/", so its later colon makes no scheme.
        if (!IsSchemeChar(c.value)) return false;
    }
    return false;
}

char* PutDecoded(char* out, const char* at, ValueChar c) {
    // "&amp;" becomes one byte, while "&#233;" is copied as its six bytes. The output is never
    // longer than the source, and no NUL is added.
    if (c.decoded && c.value < 0x80) {
        *out = static_cast<char>(c.value);
        return out + 1;
    }
    std::memcpy(out, at, static_cast<std::size_t>(c.length));
    return out + c.length;
}
