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
