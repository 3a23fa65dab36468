// The elements whose text a browser reads as text, never as tags.
#pragma once

#include <algorithm>
#include <array>
#include <iterator>
#include <string>

// Elements whose text a browser reads as text, never as tags, up to the element's
// own end tag. PLAINTEXT has none: its text runs to the end of the page.
constexpr const char* kRawTextElements[] = {"SCRIPT",  "STYLE",   "TITLE",    "TEXTAREA",
                                            "XMP",     "IFRAME",  "NOEMBED",  "NOFRAMES",
                                            "NOSCRIPT", "TEMPLATE", "PLAINTEXT"};
constexpr int kRawTextCount = static_cast<int>(std::size(kRawTextElements));
constexpr int kPlaintext = kRawTextCount - 1;

// The longest name's length.
constexpr int kRawTextLongest = [] {
    int longest = 0;
    for (const char* name : kRawTextElements) longest = std::max<int>(longest, std::char_traits<char>::length(name));
    return longest;
}();

// The elements of one initial and one length: two at most ("TEXTAREA" and "TEMPLATE",
// "NOFRAMES" and "NOSCRIPT"), -1 where there is none.
struct RawTextCandidates {
    int first = -1, second = -1;
};

constexpr auto kRawTextByInitialAndLength = [] {
    std::array<std::array<RawTextCandidates, kRawTextLongest + 1>, 26> table;
    for (auto& initial : table) initial.fill(RawTextCandidates{});  // under table{} alone GCC 12 left them 0
    for (int e = 0; e < kRawTextCount; ++e) {
        RawTextCandidates& slot = table[kRawTextElements[e][0] - 'A'][std::char_traits<char>::length(kRawTextElements[e])];
        if (slot.second != -1) throw "three raw-text names of one initial and length";
        (slot.first == -1 ? slot.first : slot.second) = e;
    }
    return table;
}();

// The elements whose names begin with c, in any case, and have that length.
inline RawTextCandidates RawTextNamesOf(int c, int length) {
    const int upper = c & 0xDF;
    if (c < 0 || upper < 'A' || upper > 'Z' || length > kRawTextLongest) return {};
    return kRawTextByInitialAndLength[upper - 'A'][length];
}
