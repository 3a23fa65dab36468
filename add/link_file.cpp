#include "link_file.h"

#include <cstring>

#include "ascii.h"
#include "codepage.h"
#include "names.h"
#include "paths.h"
#include "url_text.h"

namespace {

// Room for a value's text as UTF-8: every byte of a 257-byte value may become up to
// three bytes of it.
constexpr int kUtf8Room = 4 * kPathSize;

// Appends the character as UTF-8; false when it does not fit.
bool PutUtf8(char* out, int* n, long c) {
    unsigned char bytes[4];
    int length;
    if (c < 0x80) {
        bytes[0] = static_cast<unsigned char>(c);
        length = 1;
    } else if (c < 0x800) {
        bytes[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        bytes[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        length = 2;
    } else if (c < 0x10000) {
        bytes[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        length = 3;
    } else {
        bytes[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
        bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        bytes[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        length = 4;
    }
    if (*n + length > kUtf8Room) return false;
    std::memcpy(out + *n, bytes, static_cast<std::size_t>(length));
    *n += length;
    return true;
}

// The character of the page at `at` (before end), and how many bytes it takes; 0 when
// no character of the page's encoding starts there.
int PageCharacter(const char* at, const char* end, const PageEncoding& encoding, const LeadBytes& lead, long* c) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(at);
    if (bytes[0] == '&') {
        const ValueChar reference = ValueReader(at, lead).Next();
        *c = reference.value;
        return reference.length;
    }
    if (bytes[0] < 0x80) {
        *c = bytes[0];
        return 1;
    }
    WCHAR units[2];
    int count = 0;
    const int length = DecodeCharacter(encoding, bytes, static_cast<int>(end - at), units, &count);
    if (length == 0) return 0;
    *c = units[0];
    if (count == 2) *c = 0x10000 + ((static_cast<long>(units[0]) - 0xD800) << 10) + (units[1] - 0xDC00);
    return length;
}

// Decodes the %XX escapes of the n bytes in place; their new number.
int DecodeEscapes(char* text, int n) {
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        const int high = i + 2 < n ? HexDigitValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexDigitValue(text[i + 2]) : -1;
        if (text[i] == '%' && low >= 0) {
            text[kept++] = static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            text[kept++] = text[i];
        }
    }
    return kept;
}

bool IsSlash(long c) { return c == '/' || c == '\\'; }

}  // namespace

void LinkFile(char* out, const char* link, const LeadBytes& lead) {
    const ValueSpan span = TrimmedValue(link, lead);
    ValueReader reader(span.begin, lead);
    while (reader.Position() < span.end) {
        const char* at = reader.Position();
        const ValueChar c = reader.Next();
        if (c.value == '#' || c.value == '?') break;
        out = PutDecoded(out, at, c);
    }
    *out = 0;
}

bool BrowserFileName(char* out, const char* link, const PageEncoding& encoding) {
    const LeadBytes lead = LeadBytesOf(encoding);
    const ValueSpan span = TrimmedValue(link, lead);
    char utf8[kUtf8Room];
    int n = 0;
    for (const char* at = span.begin; at < span.end;) {
        long c = 0;
        const int length = PageCharacter(at, span.end, encoding, lead, &c);
        if (length == 0) return false;
        if (c == '#' || c == '?') break;
        if (!PutUtf8(utf8, &n, c)) return false;
        at += length;
    }
    n = DecodeEscapes(utf8, n);
    return NameFromUtf8(out, kPathSize, utf8, n);
}

bool FindLinkFile(char* path, char* storedName, const char* dir, const char* link, const PageEncoding& encoding) {
    char name[kPathSize], asWritten[kPathSize];
    storedName[0] = 0;
    const bool named = BrowserFileName(name, link, encoding);
    if (named && JoinPath(path, kPathSize, dir, name) && FindRealName(storedName, path) == 0) return true;
    LinkFile(asWritten, link, LeadBytesOf(encoding));
    storedName[0] = 0;
    // The link's bytes, as the system's A calls would read them, name the file.
    char asWrittenName[kPathSize];
    if (asWritten[0] == 0 || !NameFromAnsi(asWrittenName, kPathSize, asWritten)) return false;
    if (named && std::strcmp(name, asWrittenName) == 0) return false;  // looked up already
    return JoinPath(path, kPathSize, dir, asWrittenName) && FindRealName(storedName, path) == 0;
}

bool HasUrlScheme(const char* value, const LeadBytes& lead) {
    const ValueSpan span = TrimmedValue(value, lead);
    if (span.begin == span.end || IsSlash(ValueReader(span.begin, lead).Next().value)) return false;
    return IsAbsoluteUrl(span, lead);
}

bool CanBeNextPage(const char* link, const char* dir, const PageEncoding& encoding) {
    char path[kPathSize], storedName[kPathSize];
    return !HasUrlScheme(link, LeadBytesOf(encoding)) && FindLinkFile(path, storedName, dir, link, encoding);
}
