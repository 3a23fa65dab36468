#include "names.h"

#include <cstring>

#include "win32.h"

#ifdef _WIN32

PageEncoding NameEncoding() { return {"UTF-8", CP_UTF8, true, true, 0}; }

namespace {

// UTF-16 text from bytes of a code page; false when it does not convert or fit.
bool Widen(UINT codePage, const char* text, int count, std::wstring* wide) {
    if (count == 0) {
        wide->clear();
        return true;
    }
    const int units = MultiByteToWideChar(codePage, 0, text, count, nullptr, 0);
    if (units <= 0) return false;
    wide->resize(static_cast<std::size_t>(units));
    return MultiByteToWideChar(codePage, 0, text, count, wide->data(), units) == units;
}

// Bytes of a code page from UTF-16 text, into out (size bytes, NUL included); false
// when it does not fit. For the ANSI code page, a character it lacks becomes "?".
bool Narrow(UINT codePage, const std::wstring& wide, char* out, int size) {
    out[0] = 0;
    if (wide.empty()) return true;
    // A system whose ANSI code page is UTF-8 lacks no character.
    const bool ansi = codePage == CP_ACP && GetACP() != CP_UTF8;
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(codePage, ansi ? WC_NO_BEST_FIT_CHARS : 0, wide.data(),
                                      static_cast<int>(wide.size()), out, size - 1,
                                      ansi ? "?" : nullptr, ansi ? &usedDefault : nullptr);
    if (n <= 0) return false;
    out[n] = 0;
    return true;
}

}  // namespace

ShownName Shown(const char* name) {
    ShownName shown;
    std::wstring wide;
    const int count = static_cast<int>(strnlen(name, kShownNameSize - 1));
    if (!Widen(CP_UTF8, name, count, &wide) || !Narrow(CP_ACP, wide, shown.text, kShownNameSize))
        shown.text[0] = 0;
    return shown;
}

bool NameFromAnsi(char* out, int size, const char* ansi) {
    std::wstring wide;
    if (Widen(CP_ACP, ansi, static_cast<int>(std::strlen(ansi)), &wide) && Narrow(CP_UTF8, wide, out, size))
        return true;
    out[0] = 0;
    return false;
}

std::string CommandLineText() {
    const wchar_t* line = GetCommandLineW();
    const int units = static_cast<int>(std::wcslen(line));
    std::string text(static_cast<std::size_t>(units) * 3 + 1, '\0');
    const int n = units == 0 ? 0
                             : WideCharToMultiByte(CP_UTF8, 0, line, units, text.data(),
                                                   static_cast<int>(text.size()), nullptr, nullptr);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

#else

PageEncoding NameEncoding() { return SystemEncoding(); }

ShownName Shown(const char* name) {
    ShownName shown;
    std::strncpy(shown.text, name, kShownNameSize - 1);
    shown.text[kShownNameSize - 1] = 0;
    return shown;
}

bool NameFromAnsi(char* out, int size, const char* ansi) {
    if (std::strlen(ansi) >= static_cast<std::size_t>(size)) {
        out[0] = 0;
        return false;
    }
    std::strcpy(out, ansi);
    return true;
}

std::string CommandLineText() { return GetCommandLineA(); }

#endif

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
    const UINT codePage = NameEncoding().codePage;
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

namespace {

// The character of units in the system's code page, into out (room for 8 bytes); "?"
// when the code page lacks it.
int SystemCharacter(const WCHAR* units, int count, char* out) {
    const UINT codePage = GetACP();
    const bool exact = codePage != CP_UTF8;  // where a character may be missing
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(codePage, exact ? WC_NO_BEST_FIT_CHARS : 0, units, count, out, 8,
                                      exact ? "?" : nullptr, exact ? &usedDefault : nullptr);
    if (n > 0 && !usedDefault) return n;
    out[0] = '?';
    return 1;
}

}  // namespace

ShownName ShownPageText(const char* text, const PageEncoding& encoding) {
    ShownName shown;
    const int length = static_cast<int>(strnlen(text, kShownNameSize - 1));
    if (encoding.codePage == GetACP()) {
        std::memcpy(shown.text, text, static_cast<std::size_t>(length));
        shown.text[length] = 0;
        return shown;
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    int put = 0;
    for (int i = 0; i < length && put + 8 < kShownNameSize;) {
        if (bytes[i] < 0x80) {  // ASCII, the same in every encoding the tools read
            shown.text[put++] = text[i++];
            continue;
        }
        WCHAR units[2];
        int count = 0;
        const int taken = DecodeCharacter(encoding, bytes + i, length - i, units, &count);
        if (taken > 0) {
            put += SystemCharacter(units, count, shown.text + put);
            i += taken;
        } else {
            shown.text[put++] = '?';  // no character of the page's encoding starts here
            ++i;
        }
    }
    shown.text[put] = 0;
    return shown;
}
