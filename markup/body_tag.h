// The body tag's rules: its name, its end as the removal follows it a byte at a time,
// the onload attribute's name found in a window of the last bytes taken, and whether
// a body tag holds one.
#pragma once

#include "attributes.h"
#include "codepage.h"
#include "comments.h"
#include "letters.h"
#include "tag.h"
#include "streams.h"
#include "tokenizer.h"

// The onload attribute's name in a body tag, found in the last bytes taken after the
// tag's name: ONLOAD in any case, and the blank in front of it. The probes take the
// name wherever it stands in the tag; the removal takes it after a blank only.
class OnloadName {
public:
    explicit OnloadName(const LeadBytes& lead) : window_(lead) {}
    explicit OnloadName(const LeadBytes&&) = delete;
    // Takes c in, marked when the byte before it has a lead-byte value.
    void Push(int c) { window_.Push(c); }
    // Takes c in, marked only when the byte before it leads a pair.
    void PushPaired(int c) { window_.PushPaired(c); }
    // The last six bytes taken are ONLOAD.
    bool Holds() const { return window_.EndsWith("ONLOAD"); }
    // ... and the byte before them is a blank.
    bool HoldsAfterBlank() const { return IsAttributeBlank(window_[0]) && Holds(); }
    // The bytes held, oldest first; -1 in a slot not yet filled.
    // ONLOAD and the byte before it.
    static constexpr int kHeld = 7;
    const MarkedWindow<kHeld>& Bytes() const { return window_; }

private:
    MarkedWindow<kHeld> window_;
};

// After "<" with "b" or "B" peeked: takes the letters of "body", in any case, while
// they come; keep gets each. True when all four came: nothing after them is tested,
// so a tag whose name merely begins with them is a body tag too.
template <class Keep>
bool TakeBodyName(ByteReader& in, Keep&& keep) {
    for (const char* letter = "BODY"; *letter != 0; ++letter) {
        const int c = in.Peek();
        if (c < 0 || !IsLetter(c, *letter)) return false;
        const unsigned char byte = static_cast<unsigned char>(in.Advance());
        keep(&byte, 1);
    }
    return true;
}

// The end of a body tag as the removal and the remove tool's probe follow it a byte
// at a time: through the attribute states (TagStates), or, inside raw text, where a browser
// reads no tag, at its first ">" or before its first "<", quotes or not, so that it
// never reaches past the end of the raw text.
class BodyTagEnd {
public:
    explicit BodyTagEnd(const LeadBytes&) {}
    explicit BodyTagEnd(const LeadBytes&&) = delete;
    static BodyTagEnd InRawText(const LeadBytes& lead) {
        BodyTagEnd tag(lead);
        tag.inRawText_ = true;
        return tag;
    }
    // After the letters BODY: the rest of the tag's name comes first.
    static BodyTagEnd AfterBodyLetters(const LeadBytes& lead) {
        BodyTagEnd tag(lead);
        tag.rule_ = TagStates::InName();
        return tag;
    }
    // True when the peeked byte c ends the tag.
    bool EndsAt(int c) const { return inRawText_ ? c == '>' || c == '<' : rule_.EndsAt(c); }
    // True while the bytes taken stand inside a quoted value.
    bool InQuotedValue() const { return !inRawText_ && rule_.InQuotedValue(); }
    // Call with each byte of the tag as it is taken.
    void Take(int c) {
        if (!inRawText_) rule_.Take(c);
    }

private:
    TagStates rule_;
    bool inRawText_ = false;
};

// Takes the rest of a tag up to the byte that ends it (see BodyTagEnd), which stays
// unread, or to the end of the input; keep gets every byte taken.
template <class Keep>
void TakeUntilTagEnd(ByteReader& in, BodyTagEnd tag, Keep&& keep) {
    for (int c = in.Peek(); c != -1 && !tag.EndsAt(c); c = in.Peek()) {
        const unsigned char byte = static_cast<unsigned char>(in.Advance());
        keep(&byte, 1);
        tag.Take(c);
    }
}

// Takes a body tag whole, its name ahead: true when it has an onload attribute. A
// tag whose quoted value runs to the end of the page is none.
inline bool BodyTagHoldsOnload(StartTag& tag) {
    tag.TakeName([](const unsigned char*, int) {});
    bool found = false;
    TagBytes bytes(tag.In(), tag.Lead());
    char row[1];
    ReadAttributes(
        bytes, 1, [&](const Attribute& a) { return a.Is("onload") ? row : nullptr; },
        [&](const Attribute&) { found = true; });
    tag.Took();
    if (bytes.QuoteRanToPageEnd()) return false;
    tag.In().Advance();  // its ">"
    return found;
}
