// Sources and links read as a browser reads an attribute value before it makes a URL
// of it: character references decoded, blanks at both ends dropped.
#pragma once

#include "codepage.h"

// A value read from a page (a link, a source, an href) holds at most 257 bytes and its
// NUL: a limit about pages, not about the system's paths. The tables of values keep
// rows of this size.
constexpr int kValueSize = 258;

// One character of a value.
struct ValueChar {
    long value;    // the byte as written (a pair's lead byte), or the decoded code point
    bool decoded;  // a character reference
    int length;    // the bytes it takes in the value: 2 for a double-byte pair
};

// Reads a value's characters in order. «&amp;», «&lt;», «&gt;», «&quot;» and «&apos;»
// (the first four in capitals too), «&#N;» and «&#xH;» are decoded; any other "&"
// is a byte like any other, and a double-byte pair is one character: a value is read
// with the lead bytes of the page it stands in.
class ValueReader {
public:
    ValueReader(const char* text, const LeadBytes& lead) : at_(text), lead_(lead) {}
    ValueReader(const char*, const LeadBytes&&) = delete;
    bool AtEnd() const { return *at_ == 0; }
    const char* Position() const { return at_; }
    ValueChar Next();

private:
    const char* at_;
    const LeadBytes& lead_;
};

// The part of a value left when blanks and other control characters (decoded ones
// too) are dropped from both ends, as the browser drops them from a URL.
struct ValueSpan {
    const char* begin;
    const char* end;
};
ValueSpan TrimmedValue(const char* text, const LeadBytes& lead);

// True when the span, decoded, begins with a URL scheme (an ASCII letter, then
// letters, digits, "+", "-" or ".", then ":") or with "/" or "\": the browser does
// not resolve it against the page's folder.
bool IsAbsoluteUrl(ValueSpan span, const LeadBytes& lead);

// Writes the character c, read at `at`, into out: a decoded one below 0x80 as its
// byte, any other as written. Returns the end of what was written.
char* PutDecoded(char* out, const char* at, ValueChar c);
