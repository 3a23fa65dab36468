// The elements whose text a browser reads as text, never as tags.
#pragma once

#include <array>
#include <iterator>

// Elements whose text a browser reads as text, never as tags, up to the element's
// own end tag. PLAINTEXT has none: its text runs to the end of the page.
constexpr const char* kRawTextElements[] = {"SCRIPT",  "STYLE",   "TITLE",    "TEXTAREA",
                                            "XMP",     "IFRAME",  "NOEMBED",  "NOFRAMES",
                                            "NOSCRIPT", "TEMPLATE", "PLAINTEXT"};
constexpr int kRawTextCount = static_cast<int>(std::size(kRawTextElements));
constexpr int kPlaintext = kRawTextCount - 1;

// For each letter from "A" to "Z", the names that begin with it, one bit each.
constexpr auto kRawTextByInitial = [] {
    std::array<unsigned, 26> byInitial{};
    for (int e = 0; e < kRawTextCount; ++e) byInitial[kRawTextElements[e][0] - 'A'] |= 1u << e;
    return byInitial;
}();

// The names that begin with c, in any case; none for most bytes.
inline unsigned RawTextNamesBeginningWith(int c) {
    const int upper = c & 0xDF;
    return c >= 0 && upper >= 'A' && upper <= 'Z' ? kRawTextByInitial[upper - 'A'] : 0;
}

