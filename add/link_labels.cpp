#include "link_labels.h"

#include <cstring>
#include <string>
#include <string_view>

#include "ascii.h"
#include "url_text.h"

namespace {

struct Label {
    std::u32string_view words;  // lower case, without blanks or punctuation
    LinkLabel says;
};

// The labels of "next", "previous" and other places, as navigations write them.
constexpr Label kLabels[] = {
    {U"next", LinkLabel::Next},
    {U"nextpage", LinkLabel::Next},
    {U"nextpost", LinkLabel::Next},
    {U"nextphoto", LinkLabel::Next},
    {U"nextchapter", LinkLabel::Next},
    {U"nextsection", LinkLabel::Next},
    {U"forward", LinkLabel::Next},
    {U"\u6B21", LinkLabel::Next},                          // tsugi
    {U"\u6B21\u3078", LinkLabel::Next},                    // tsugi e
    {U"\u6B21\u306E\u30DA\u30FC\u30B8", LinkLabel::Next},  // tsugi no peeji
    {U"\u6B21\u30DA\u30FC\u30B8", LinkLabel::Next},        // tsugi peeji
    {U"\u6B21\u306E\u8A18\u4E8B", LinkLabel::Next},        // tsugi no kiji
    {U"\u6B21\u306E\u5199\u771F", LinkLabel::Next},        // tsugi no shashin
    {U"\u6B21\u306E\u7AE0", LinkLabel::Next},              // tsugi no shou
    {U"prev", LinkLabel::Previous},
    {U"previous", LinkLabel::Previous},
    {U"previouspost", LinkLabel::Previous},
    {U"back", LinkLabel::Previous},
    {U"\u524D", LinkLabel::Previous},                          // mae
    {U"\u524D\u3078", LinkLabel::Previous},                    // mae e
    {U"\u524D\u306E\u30DA\u30FC\u30B8", LinkLabel::Previous},  // mae no peeji
    {U"\u524D\u306E\u8A18\u4E8B", LinkLabel::Previous},        // mae no kiji
    {U"\u623B\u308B", LinkLabel::Previous},                    // modoru
    {U"index", LinkLabel::Other},
    {U"up", LinkLabel::Other},
    {U"home", LinkLabel::Other},
    {U"contents", LinkLabel::Other},
    {U"\u76EE\u6B21", LinkLabel::Other},              // mokuji
    {U"\u4E00\u89A7", LinkLabel::Other},              // ichiran
    {U"\u30DB\u30FC\u30E0", LinkLabel::Other},        // hoomu
    {U"\u30C8\u30C3\u30D7", LinkLabel::Other},        // toppu
    {U"newer", LinkLabel::ByDate},
    {U"older", LinkLabel::ByDate},
    {U"newerpost", LinkLabel::ByDate},
    {U"olderpost", LinkLabel::ByDate},
    {U"newerposts", LinkLabel::ByDate},
    {U"olderposts", LinkLabel::ByDate},
    {U"newerentries", LinkLabel::ByDate},
    {U"olderentries", LinkLabel::ByDate},
    {U"\u65B0\u3057\u3044\u8A18\u4E8B", LinkLabel::ByDate},  // atarashii kiji
    {U"\u53E4\u3044\u8A18\u4E8B", LinkLabel::ByDate},        // furui kiji
};

// The arrows, alone or beside a label: "→", "»", "›", ">", "⇒" point on, "←", "«",
// "‹", "<" back (">>" and "<<" are two of them).
LinkLabel ArrowOf(char32_t c) {
    switch (c) {
        case U'\u2192': case U'\u00BB': case U'\u203A': case U'>': case U'\u21D2': return LinkLabel::Next;
        case U'\u2190': case U'\u00AB': case U'\u2039': case U'<': return LinkLabel::Previous;
        default: return LinkLabel::None;
    }
}

// The words a label begins with before a title: "Next: Chapter 2".
constexpr Label kBeforeTitle[] = {
    {U"next", LinkLabel::Next},
    {U"previous", LinkLabel::Previous},
    {U"prev", LinkLabel::Previous},
};

// The named references a label is written with, beyond those every value decodes.
struct Named {
    const char* name;  // after "&", with its ";"
    char32_t c;
};
constexpr Named kNamed[] = {
    {"raquo;", U'\u00BB'}, {"laquo;", U'\u00AB'}, {"rsaquo;", U'\u203A'}, {"lsaquo;", U'\u2039'},
    {"rarr;", U'\u2192'},  {"larr;", U'\u2190'},  {"rArr;", U'\u21D2'},   {"nbsp;", U' '},
    {"hellip;", U'\u2026'},
};

// Blanks and punctuation, which a label is read without: ASCII's but for the arrows,
// the no-break and ideographic spaces, and the marks Japanese and typeset text put
// around words.
bool IsBlankOrPunctuation(char32_t c) {
    if (c < 0x80) return !IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '<' && c != '>';
    switch (c) {
        case U'\u00A0': case U'\u3000': case U'\u3001': case U'\u3002': case U'\u30FB': case U'\uFF08':
        case U'\uFF09': case U'\u300C': case U'\u300D': case U'\u300E': case U'\u300F': case U'\u3010':
        case U'\u3011': case U'\uFF3B': case U'\uFF3D': case U'\u2026': case U'\u00B7': case U'\u2022':
        case U'\uFF1A': case U'\uFF01': case U'\uFF1F': case U'\u2013': case U'\u2014': case U'\uFF0D':
            return true;
        default: return false;
    }
}

// The character at text (of n bytes) and how many bytes it takes.
int CharacterAt(const char* text, int n, const PageEncoding& encoding, const LeadBytes& lead, char32_t* c) {
    const unsigned char byte = static_cast<unsigned char>(text[0]);
    if (byte == '&') {
        for (const Named& named : kNamed) {
            const int length = static_cast<int>(std::strlen(named.name));
            if (length < n && std::strncmp(text + 1, named.name, static_cast<std::size_t>(length)) == 0) {
                *c = named.c;
                return length + 1;
            }
        }
        // Every value's references; the text is NUL-ended past the reference at most.
        const std::string held(text, static_cast<std::size_t>(n < 12 ? n : 12));
        const ValueChar reference = ValueReader(held.c_str(), lead).Next();
        *c = static_cast<char32_t>(reference.value);
        return reference.length;
    }
    if (byte < 0x80) {
        *c = byte;
        return 1;
    }
    WCHAR units[2];
    int count = 0;
    const int length = DecodeCharacter(encoding, reinterpret_cast<const unsigned char*>(text), n, units, &count);
    if (length == 0) {
        *c = U'\uFFFD';
        return 1;
    }
    *c = count == 2 ? 0x10000 + ((static_cast<char32_t>(units[0]) - 0xD800) << 10) + (units[1] - 0xDC00) : units[0];
    return length;
}

// The text as characters, letters in lower case.
std::u32string Decoded(const char* text, int n, const PageEncoding& encoding) {
    const LeadBytes lead = LeadBytesOf(encoding);
    std::u32string out;
    for (int i = 0; i < n;) {
        char32_t c = 0;
        i += CharacterAt(text + i, n - i, encoding, lead, &c);
        out += c < 0x80 ? static_cast<char32_t>(AsciiLower(static_cast<int>(c))) : c;
    }
    return out;
}

// "Next:" or "Previous:" before a title, blanks allowed around the word.
LinkLabel BeforeTitle(const std::u32string& text) {
    std::size_t at = 0;
    while (at < text.size() && IsBlankOrPunctuation(text[at]) && text[at] != U':') ++at;
    for (const Label& label : kBeforeTitle) {
        if (text.compare(at, label.words.size(), label.words) != 0) continue;
        std::size_t after = at + label.words.size();
        while (after < text.size() && (text[after] == U' ' || text[after] == U'\u00A0')) ++after;
        if (after < text.size() && (text[after] == U':' || text[after] == U'\uFF1A')) return label.says;
    }
    return LinkLabel::None;
}

// The words of a label with its arrows at either end taken off: what the arrows say,
// None when there are none, and whether they agree.
struct Arrows {
    LinkLabel says = LinkLabel::None;
    bool agree = true;
    void Take(char32_t c) {
        const LinkLabel arrow = ArrowOf(c);
        agree = agree && (says == LinkLabel::None || says == arrow);
        says = arrow;
    }
};

LinkLabel WordsSay(std::u32string_view words) {
    for (const Label& label : kLabels)
        if (words == label.words) return label.says;
    return LinkLabel::None;
}

}  // namespace

LinkLabel LabelOf(const char* text, int n, const PageEncoding& encoding, bool cut) {
    const std::u32string decoded = Decoded(text, n, encoding);
    const LinkLabel beforeTitle = BeforeTitle(decoded);
    if (beforeTitle != LinkLabel::None || cut) return beforeTitle;
    std::u32string words;
    for (const char32_t c : decoded)
        if (!IsBlankOrPunctuation(c)) words += c;
    Arrows arrows;
    std::size_t begin = 0, end = words.size();
    while (begin < end && ArrowOf(words[begin]) != LinkLabel::None) arrows.Take(words[begin++]);
    while (end > begin && ArrowOf(words[end - 1]) != LinkLabel::None) arrows.Take(words[--end]);
    if (!arrows.agree) return LinkLabel::None;
    if (begin == end) return arrows.says;
    const LinkLabel says = WordsSay(std::u32string_view(words).substr(begin, end - begin));
    // An arrow that points the other way than the words leaves the label untold. Beside
    // "Older" or "Newer" an arrow points either way, as the site's designer drew it.
    const bool against = arrows.says != LinkLabel::None && says != LinkLabel::Other && says != LinkLabel::ByDate &&
                         says != arrows.says;
    return against ? LinkLabel::None : says;
}
