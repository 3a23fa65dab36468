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
    static constexpr int kNameHeld = 8;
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

inline void SkipBlanks(TagBytes& in) {
    while (IsTagBlank(in.Peek())) in.Advance();
}

// The name, its first byte taken whatever it is ("=" too), then up to a blank, "/",
// "=" or the tag's end.
inline void ReadName(TagBytes& in, Attribute& a) {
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
inline void ReadValue(TagBytes& in, Attribute& a, char* row, int size) {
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

}  // namespace attributes_detail

// Reads the attributes of a tag after its name, up to the ">" that ends it (which
// stays unread): rowFor(attribute) is asked with each name read, and answers the row
// of `size` bytes for its value, or null for an attribute not wanted; take(attribute)
// gets each attribute wanted, its value in its row.
template <class RowFor, class Take>
void ReadAttributes(TagBytes& in, int size, RowFor&& rowFor, Take&& take) {
    using namespace attributes_detail;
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
