// The body tag's rules: the onload attribute's name found in a window of the last
// bytes taken, and whether a body tag holds one.
#pragma once

#include "codepage.h"
#include "letters.h"
#include "tag.h"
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
    const MarkedWindow<7>& Bytes() const { return window_; }

private:
    MarkedWindow<7> window_;
};

// Takes a body tag whole, its name ahead: true when it holds ONLOAD, in any case,
// anywhere after its name. A tag that runs to the end of the page is none.
inline bool BodyTagHoldsOnload(StartTag& tag) {
    tag.TakeName([](const unsigned char*, int) {});
    OnloadName onload(tag.Lead());
    bool found = false;
    TagBytes bytes(tag.In(), tag.Lead());
    for (int c = bytes.Advance(); c != -1; c = bytes.Advance()) {
        onload.Push(c);
        found = found || onload.Holds();
    }
    tag.Took();
    if (bytes.RanToPageEnd()) return false;
    tag.In().Advance();  // its ">"
    return found;
}
