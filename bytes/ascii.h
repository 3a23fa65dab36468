// ASCII letters, their case and hex digits, as HTML names, labels and escapes are read:
// only the 26 letters of each case count, whatever the page's encoding or the locale.
// Any other value (a byte past 0x7F, the end of input -1) is none of them.
#pragma once

constexpr bool IsAsciiLetter(long c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

constexpr int AsciiUpper(int c) { return c >= 'a' && c <= 'z' ? c - 0x20 : c; }

constexpr int AsciiLower(int c) { return c >= 'A' && c <= 'Z' ? c + 0x20 : c; }

// The value of a hex digit in either case, or -1.
constexpr int HexDigitValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
