// The one reading of a tag's attributes that every consumer shares: names and values
// through the states a browser reads them in (TagStates), each attribute handed to
// the consumer whole, a quoted value opaque (no name inside it is read).
#pragma once

#include <cstring>

#include "ascii.h"
#include "letters.h"
#include "tag.h"

// One attribute: its name in lower case (the first kNameHeld bytes of it, and its
// whole length), and its value (the first bytes that fit the consumer's row, whether
// all fitted, whether it was quoted, and whether there was one at all).
struct Attribute {
    static constexpr int kNameHeld = 10;  // "http-equiv" whole
    char name[kNameHeld + 1] = "";
    int nameLength = 0;
    const char* value = "";
    int valueLength = 0;
    bool fits = true;
    bool quoted = false;
    bool hasValue = false;
    // True when the name is `lower` whole.
    bool Is(const char* lower) const {
        return nameLength == static_cast<int>(std::strlen(lower)) && nameLength <= kNameHeld &&
               std::strcmp(name, lower) == 0;
    }
};

namespace attributes_detail {

// A tag's bytes before its ">" as they lie in the reader's block: Peek shows -1 at
// their end, as TagBytes shows it at the ">".
struct SpanBytes {
    const unsigned char* at;
    const unsigned char* end;
    int Peek() const { return at < end ? *at : -1; }
    int Advance() { return at < end ? *at++ : -1; }
};

template <class Bytes>
void SkipBlanks(Bytes& in) {
    while (IsTagBlank(in.Peek())) in.Advance();
}

// The name, its first byte taken whatever it is ("=" too), then up to a blank, "/",
// "=" or the tag's end.
template <class Bytes>
void ReadName(Bytes& in, Attribute& a) {
    for (int c = in.Advance(); c != -1; c = in.Advance()) {
        if (a.nameLength < Attribute::kNameHeld) a.name[a.nameLength] = static_cast<char>(AsciiLower(c));
        ++a.nameLength;
        const int next = in.Peek();
        if (next == -1 || IsTagBlank(next) || next == '/' || next == '=') break;
    }
    a.name[a.nameLength < Attribute::kNameHeld ? a.nameLength : Attribute::kNameHeld] = 0;
}

// After "=" and the blanks after it: the value, through its closing quote when it
// begins with one, else up to a blank or the tag's end. The first size - 1 bytes go
// into row, with a NUL after them.
template <class Bytes>
void ReadValue(Bytes& in, Attribute& a, char* row, int size) {
    const int quote = in.Peek();
    a.hasValue = true;
    a.quoted = quote == '"' || quote == '\'';
    if (a.quoted) in.Advance();
    for (int c = in.Peek(); c != -1; c = in.Peek()) {
        if (a.quoted ? c == quote : IsTagBlank(c)) break;
        in.Advance();
        a.fits = a.fits && a.valueLength < size - 1;
        if (a.fits) row[a.valueLength++] = static_cast<char>(c);
    }
    if (a.quoted && in.Peek() == quote) in.Advance();
    row[a.fits ? a.valueLength : 0] = 0;
    if (!a.fits) a.valueLength = 0;
    a.value = row;
}

// The same from the block: the value's bytes found at once and copied as one run.
inline void ReadValue(SpanBytes& in, Attribute& a, char* row, int size) {
    const int quote = in.Peek();
    a.hasValue = true;
    a.quoted = quote == '"' || quote == '\'';
    if (a.quoted) ++in.at;
    const unsigned char* end = in.at;
    if (a.quoted) {
        const void* close = std::memchr(in.at, quote, static_cast<std::size_t>(in.end - in.at));
        end = close == nullptr ? in.end : static_cast<const unsigned char*>(close);
    } else {
        while (end < in.end && !IsTagBlank(*end)) ++end;
    }
    const std::size_t length = static_cast<std::size_t>(end - in.at);
    a.fits = length < static_cast<std::size_t>(size);
    a.valueLength = a.fits ? static_cast<int>(length) : 0;
    if (a.fits) std::memcpy(row, in.at, length);
    row[a.valueLength] = 0;
    a.value = row;
    in.at = end < in.end && a.quoted ? end + 1 : end;
}

template <class Bytes, class RowFor, class Take>
void ReadEach(Bytes& in, int size, RowFor& rowFor, Take& take) {
    for (;;) {
        while (IsTagBlank(in.Peek()) || in.Peek() == '/') in.Advance();
        if (in.Peek() == -1) return;
        Attribute a;
        ReadName(in, a);
        SkipBlanks(in);
        char* row = rowFor(a);
        if (in.Peek() == '=') {
            in.Advance();
            SkipBlanks(in);
            char dropped[1];
            if (row != nullptr)
                ReadValue(in, a, row, size);
            else
                ReadValue(in, a, dropped, 1);
        }
        if (row != nullptr) take(a);
    }
}

}  // namespace attributes_detail

// Reads the attributes of a tag after its name, up to the ">" that ends it (which
// stays unread): rowFor(attribute) is asked with each name read, and answers the row
// of `size` bytes for its value, or null for an attribute not wanted; take(attribute)
// gets each attribute wanted, its value in its row. A tag whose ">" the block read
// ahead holds is read from the block; any other through `in` a byte at a time.
// The same for a tag whose ">" the block read ahead holds, `rest` bytes ahead (as
// TagBytes::RestInBlock counts them).
template <class RowFor, class Take>
void ReadAttributesInBlock(TagBytes& in, int rest, int size, RowFor&& rowFor, Take&& take) {
    attributes_detail::SpanBytes span{in.Ahead(), in.Ahead() + rest};
    attributes_detail::ReadEach(span, size, rowFor, take);
    in.SkipInBlock(rest);
}

template <class RowFor, class Take>
void ReadAttributes(TagBytes& in, int size, RowFor&& rowFor, Take&& take) {
    const int rest = in.RestInBlock();
    if (rest < 0) return attributes_detail::ReadEach(in, size, rowFor, take);
    ReadAttributesInBlock(in, rest, size, rowFor, take);
}
