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
