// Showing texts of the ANSI code page where the display speaks another encoding.
//
// File names come in the locale's encoding, while the Japanese messages are held in
// code page 932 whatever the locale. On a UTF-8 display a text may hold both, so it is
// converted piece by piece: valid UTF-8 stays, code page 932 characters are converted.
// This layer's own texts are held in UTF-8 and shown as the Japanese messages are.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

#include "language.h"
#include "posix.h"

namespace {

// Goes by the codeset of the locale in force, so setlocale must have taken up the user's locale
// first; a program starts in the "C" locale.
bool LocaleIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0;
}

// Length of a valid UTF-8 sequence of two or more bytes at s, else 0.
int Utf8SequenceAt(const unsigned char* s, int left) {
    // C2 to DF leads two bytes, E0 to EF three, F0 to F4 four; ASCII, 80 to BF and the overlong
    // leads C0 and C1 give 0. So E3 81 82 yields 3, while 82 A0 yields 0.
    int n = s[0] >= 0xF0 && s[0] <= 0xF4 ? 4 : s[0] >= 0xE0 ? 3 : s[0] >= 0xC2 && s[0] < 0xE0 ? 2 : 0;
    // A sequence cut off by the end of the text counts as none, which also keeps the loop below
    // within the text.
    if (n == 0 || n > left) return 0;
    for (int i = 1; i < n; ++i)
        if ((s[i] & 0xC0) != 0x80) return 0;
    return n;
}

std::string Convert(iconv_t cd, const char* text, std::size_t count) {
    // Four bytes for each input byte leave room for growth: one half-width katakana byte becomes
    // three in UTF-8.
    std::string out(count * 4 + 4, '\0');
    char* in = const_cast<char*>(text);
    char* dst = out.data();
    std::size_t inLeft = count, outLeft = out.size();
    // One failure turns the whole piece into a single "?", so the size of the piece a caller
    // passes decides how much text is lost.
    if (iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<std::size_t>(-1)) return "?";
    // For 82 A0 the buffer has 12 bytes, 9 stay unused, and the result is cut to 3.
    out.resize(out.size() - outLeft);
    return out;
}

std::string MixedToUtf8(const char* text, int count) {
    static iconv_t cd = iconv_open("UTF-8", "CP932");
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    std::string out;
    for (int i = 0; i < count;) {
        // UTF-8 is tried first because its lead bytes overlap those of code page 932; bytes that
        // pass as both stay unchanged. Of E3 81 82 82 A0 the first three are kept and the last two
        // converted, giving the same character twice.
        if (int n = Utf8SequenceAt(s + i, count - i)) {
            out.append(text + i, n);
            i += n;
        } else if (IsCp932LeadByte(s[i]) && i + 1 < count && cd != reinterpret_cast<iconv_t>(-1)) {
            out += Convert(cd, text + i, 2);
            i += 2;
        } else if (s[i] >= 0xA1 && s[i] <= 0xDF && cd != reinterpret_cast<iconv_t>(-1)) {
            out += Convert(cd, text + i, 1);  // half-width katakana
            ++i;
        } else {
            // ASCII passes through. A lead byte with nothing after it ends here as "?", as do the
            // bytes above 7F that needed a converter when none could be opened.
            out += static_cast<char>(s[i] < 0x80 ? s[i] : '?');
            ++i;
        }
    }
    return out;
}

}  // namespace

std::string ToUtf8Text(const char* text, int count) {
    // Under code page 932 the text is taken to be in that one encoding and converted in one call;
    // without a converter it goes piece by piece instead.
    if (AnsiCodePage() == 932) {
        static iconv_t cd = iconv_open("UTF-8", "CP932");
        if (cd != reinterpret_cast<iconv_t>(-1)) return Convert(cd, text, count);
    }
    return MixedToUtf8(text, count);
}

std::string ToTerminalText(const char* text, int count) {
    if (AnsiCodePage() == 932 || !LocaleIsUtf8()) return std::string(text, count);
    return MixedToUtf8(text, count);
}

std::string InUserLanguage(const Wording& wording) {
    if (!Japanese()) return wording.en;
    if (LocaleIsUtf8()) return wording.ja;
    static iconv_t cd = iconv_open("CP932", "UTF-8");
    // Without a converter the English wording stands in, as it needs no conversion.
    if (cd == reinterpret_cast<iconv_t>(-1)) return wording.en;
    return Convert(cd, wording.ja, std::strlen(wording.ja));
}

std::string ToToolkitBoxText(const char* text) {
    const std::string utf8 = ToUtf8Text(text, static_cast<int>(std::strlen(text)));
    std::string lines;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // The CR of a CR LF is dropped and its LF copied on the next turn, so "a\r\nb\rc" becomes
        // "a\nb\nc". In UTF-8 a CR byte cannot be part of a longer character.
        if (utf8[i] != '\r')
            lines += utf8[i];
        else if (i + 1 == utf8.size() || utf8[i + 1] != '\n')
            lines += '\n';  // a CR alone breaks the line as well
    }
    return lines;
}

// The gap between the two ranges holds the single-byte half-width katakana: 83 leads a pair, B1
// stands alone.
bool IsCp932LeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

namespace {

// The iconv name of a code page, or null for one we do not decode.
const char* IconvName(UINT codePage) {
    static const struct {
        UINT codePage;
        const char* name;
    } kNames[] = {
        {65001, "UTF-8"}, {932, "CP932"}, {936, "GBK"}, {54936, "GB18030"}, {950, "BIG5"},
        {949, "CP949"}, {20932, "EUC-JP"}, {866, "CP866"}, {874, "CP874"}, {1250, "CP1250"},
        {1251, "CP1251"}, {1252, "CP1252"}, {1253, "CP1253"}, {1254, "CP1254"}, {1255, "CP1255"},
        {1256, "CP1256"}, {1257, "CP1257"}, {1258, "CP1258"}, {28592, "ISO-8859-2"},
        {28593, "ISO-8859-3"}, {28594, "ISO-8859-4"}, {28595, "ISO-8859-5"}, {28596, "ISO-8859-6"},
        {28597, "ISO-8859-7"}, {28598, "ISO-8859-8"}, {38598, "ISO-8859-8"}, {28600, "ISO-8859-10"},
        {28603, "ISO-8859-13"}, {28604, "ISO-8859-14"}, {28605, "ISO-8859-15"},
        {28606, "ISO-8859-16"}, {20866, "KOI8-R"}, {21866, "KOI8-U"}, {10000, "MACINTOSH"},
        {10007, "MAC-CYRILLIC"},
    };
    if (codePage == 0) codePage = GetACP();
    for (const auto& entry : kNames)
        if (entry.codePage == codePage) return entry.name;
    return nullptr;
}

// One converter to UTF-16 at a time: a page's sources come in one code page.
iconv_t ConverterFrom(UINT codePage) {
    static UINT openFor = 0;
    static iconv_t cd = reinterpret_cast<iconv_t>(-1);
    // The static converter stays owned here: callers must not close it, and one they still hold
    // becomes invalid when another code page is asked for. A failed open is tried again on the
    // next call.
    if (codePage == openFor && cd != reinterpret_cast<iconv_t>(-1)) return cd;
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    const char* name = IconvName(codePage);
    cd = name != nullptr ? iconv_open("UTF-16LE", name) : reinterpret_cast<iconv_t>(-1);
    openFor = codePage;
    return cd;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR bytes, int count, LPWSTR units, int size) {
    const iconv_t cd = ConverterFrom(codePage);
    // A size of 0 yields 0 here; it does not ask for the length needed.
    if (cd == reinterpret_cast<iconv_t>(-1) || count <= 0 || size <= 0) return 0;
    // The converter is reused between calls, so any shift state left by an earlier text is cleared
    // first.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size) * 2, '\0');
    char* in = const_cast<char*>(bytes);
    char* dst = out.data();
    std::size_t inLeft = static_cast<std::size_t>(count), outLeft = out.size();
    // A character cut off at the end fails as a bad byte does, and units is still untouched then.
    if (iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return 0;
    const int got = static_cast<int>((out.size() - outLeft) / 2);
    // The low byte comes first whatever the machine's byte order: 42 30 becomes 0x3042.
    for (int i = 0; i < got; ++i)
        units[i] = static_cast<WCHAR>(static_cast<unsigned char>(out[2 * i]) |
                                      static_cast<unsigned char>(out[2 * i + 1]) << 8);
    return got;
}

int WideCharToMultiByte(UINT codePage, DWORD, const WCHAR* units, int count, LPSTR bytes, int size, LPCSTR,
                        BOOL* usedDefault) {
    if (usedDefault != nullptr) *usedDefault = FALSE;
    const char* name = IconvName(codePage);
    if (name == nullptr || count <= 0 || size <= 0) return 0;
    const iconv_t cd = iconv_open(name, "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    std::string in(static_cast<std::size_t>(count) * 2, '\0');
    for (int i = 0; i < count; ++i) {
        in[2 * i] = static_cast<char>(units[i] & 0xFF);
        in[2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
    char* from = in.data();
    char* to = bytes;
    std::size_t inLeft = in.size(), outLeft = static_cast<std::size_t>(size);
    const bool whole = iconv(cd, &from, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
    iconv_close(cd);
    // The count is what was used of size, with no ending null added. On failure bytes may already
    // hold part of the text.
    return whole ? size - static_cast<int>(outLeft) : 0;
}

void PrintText(const char* text) {
    const std::string shown = ToTerminalText(text, static_cast<int>(std::strlen(text)));
    std::fputs(shown.c_str(), stdout);
}

void ShowUsageText(const char* text, const char*) {
    const std::string shown = ToTerminalText(text, static_cast<int>(std::strlen(text)));
    std::fputs(shown.c_str(), stderr);
}
