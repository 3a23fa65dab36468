// A page's encoding, found as a browser finds it from the page's own bytes: a byte
// order mark, else a declaration among its first 1,024 bytes (a meta charset, a
// Content-Type meta, an XML declaration), else UTF-8 when those bytes are UTF-8 and
// not all ASCII (as the browsers' detectors read them), else the system's code page. It decides
// which bytes lead a double-byte pair while the page is read, and how a text read in
// one page is written into another.
#pragma once

#include <optional>
#include <string_view>

#include "codepage.h"
#include "streams.h"
#include "win32.h"

// How many of a page's first bytes are looked at for its declaration.
constexpr int kPrescanBytes = kHeadBytes;

struct PageEncoding {
    const char* name;  // as the page names it ("UTF-8", "Shift_JIS" ...); "" when it does not
    UINT codePage;     // the code page that decodes it: the system's when the page names none
    bool declared;     // named by a byte order mark or a declaration, or found UTF-8
    bool readable;     // false for UTF-16, ISO-2022-JP and the encodings browsers refuse:
                       // their characters hold bytes that the scanners would take for markup
    int declarationEnd;  // one past the meta or XML declaration that names it; 0 for none
                         // or a byte order mark
    bool tentative = false;  // named by no byte order mark nor declaration: a meta that the
                             // parser meets further on names the encoding the page is read in
};

// The encoding of a page that declares none.
PageEncoding SystemEncoding();
// True when the n bytes hold a byte from 0x80 on and are valid UTF-8, a character
// that the n bytes cut short at their end counting as valid: the first bytes of a
// page that declares nothing make it UTF-8 so.
bool IsUtf8BeyondAscii(const unsigned char* bytes, int n);
// The encoding that the first n bytes of a page give it.
PageEncoding DetectEncoding(const unsigned char* bytes, int n);
// The values of a meta tag's charset, http-equiv and content attributes, each absent
// when the tag has none.
struct MetaValues {
    std::optional<std::string_view> charset, httpEquiv, content;
};
// The encoding that a meta met by the parser names, as a browser reads it there: its
// charset, else with http-equiv="Content-Type" the charset in its content; none when
// it names no encoding a browser knows.
std::optional<PageEncoding> EncodingOfMeta(const MetaValues& meta);

// The encoding of the page just opened in `in`, from the block it has read ahead.
PageEncoding EncodingOfOpenPage(const ByteReader& in);

// What became of opening a page to read it in its own encoding.
enum class PageOpen {
    Opened,      // open in the reader, its encoding known
    CannotOpen,  // the reader has printed its message
    Unreadable,  // in an encoding that no byte scanner reads safely: closed again
};
// Opens the page in `in`; *encoding is what the reader's first block says of it
// (the system's when the page cannot be opened).
PageOpen OpenPage(ByteReader& in, const char* path, PageEncoding* encoding);

// The bytes that lead a pair in the encoding: the system's table for a page that
// declares nothing; 0x81-0x9F and 0xE0-0xFC in Shift_JIS; 0x81-0xFE in GBK,
// gb18030, Big5 and EUC-KR; none in any other.
LeadBytes LeadBytesOf(const PageEncoding& encoding);
// True when a text of one is read alike in the other. Two pages that declare nothing
// always agree.
bool SameEncoding(const PageEncoding& a, const PageEncoding& b);

// Decodes the character at the start of bytes (n of them, n >= 1): its UTF-16 units go
// to units and their number to *unitCount. Returns how many bytes it took, or 0 when
// no character starts there.
int DecodeCharacter(const PageEncoding& encoding, const unsigned char* bytes, int n, WCHAR (&units)[2],
                    int* unitCount);

// Space, TAB, LF, FF and CR: the blanks of markup, between a tag's name and its
// attributes, around an attribute's "=", and around the names in a declaration.
inline bool IsAsciiWhitespace(int c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// Prints on standard output why a page is not read: "<path> : UTF-16 page, <what>."
void ReportUnreadable(const char* path, const PageEncoding& encoding, const char* what);
