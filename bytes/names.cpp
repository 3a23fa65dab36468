#include "names.h"

#include <cstring>

namespace {

// The length of the UTF-8 sequence at bytes, or 0 when none starts there.
int SequenceAt(const unsigned char* bytes, int left) {
    const unsigned char b = bytes[0];
    if (b < 0x80) return 1;
    int n = 0;
    unsigned low = 0x80, high = 0xBF;  // what the second byte may be
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0) low = 0xA0;   // no overlong form
        if (b == 0xED) high = 0x9F;  // no surrogate
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    }
    if (n == 0 || n > left || bytes[1] < low || bytes[1] > high) return 0;
    for (int i = 2; i < n; ++i)
        if ((bytes[i] & 0xC0) != 0x80) return 0;
    return n;
}

}  // namespace

// The file calls take names of the ANSI code page: on Windows the A functions, on
// Linux our layer's, in the locale's encoding. Where the file calls take UTF-8 names
// (made wide for Windows), this is CP_UTF8.
UINT NameCodePage() { return GetACP(); }

bool IsUtf8(const unsigned char* bytes, int n) {
    for (int i = 0; i < n;) {
        const int length = SequenceAt(bytes + i, n - i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

bool NameFromUtf8(char* out, int size, const char* utf8, int n) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(utf8);
    if (n <= 0 || size <= 0 || !IsUtf8(bytes, n) || std::memchr(utf8, 0, static_cast<std::size_t>(n)) != nullptr)
        return false;
    const UINT codePage = NameCodePage();
    if (codePage == CP_UTF8) {
        if (n >= size) return false;
        std::memcpy(out, utf8, static_cast<std::size_t>(n));
        out[n] = 0;
        return true;
    }
    constexpr int kMostUnits = 1024;
    if (n > kMostUnits) return false;
    WCHAR units[kMostUnits];
    const int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, n, units, kMostUnits);
    if (count <= 0) return false;
    BOOL usedDefault = FALSE;
    const int got = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, units, count, out, size - 1, nullptr,
                                        &usedDefault);
    if (got <= 0 || usedDefault) return false;
    out[got] = 0;
    return true;
}
