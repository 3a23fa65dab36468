// Whether the remove tool gave back the page that the add tool converted: `back` is
// `page` but for a "\r\n" in front of a body tag where the add tool wrote its
// separator (the page had none) and the remove tool cannot tell it from the page's own
// (the bytes given back before it end in "\r\n", or are fewer than two), and a ">"
// closing a page that ended inside a body tag. *differsAt, when given, gets the first byte of the page that differs.
#pragma once

#include <cstddef>
#include <string>

inline bool StartsBodyTag(const std::string& s, std::size_t at) {
    if (at + 5 > s.size() || s[at] != '<') return false;
    for (std::size_t k = 1; k < 5; ++k)
        if ((s[at + k] | 0x20) != "<body"[k]) return false;
    return true;
}

inline bool GivesPageBack(const std::string& page, const std::string& back, std::size_t* differsAt = nullptr) {
    std::size_t i = 0, j = 0;
    for (;;) {
        if (j < back.size() && back.compare(j, 2, "\r\n") == 0 && StartsBodyTag(back, j + 2) &&
            (j < 2 || back.compare(j - 2, 2, "\r\n") == 0) &&
            (i >= page.size() || page.compare(i, 2, "\r\n") != 0 || !StartsBodyTag(page, i + 2))) {
            j += 2;
        } else if (i < page.size() && j < back.size() && page[i] == back[j]) {
            ++i, ++j;
        } else {
            break;
        }
    }
    if (differsAt != nullptr) *differsAt = i;
    return i == page.size() && (j == back.size() || back.compare(j, std::string::npos, ">") == 0);
}
