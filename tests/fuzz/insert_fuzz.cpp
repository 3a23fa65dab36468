// The add tool's rewrite against a simple model of what it must write, reading every
// tag as a browser reads it: every byte of the page copied, the block in front of each
// body tag outside comments, raw text and other tags (their names and quoted values),
// and the attribute before the ">" that ends the tag; nothing after a tag whose quoted
// value never closes. The pages hold fragments of our marks and of authors' comments
// that begin like them. Then the remove tool's rewrite must give every qualifying
// page back, and leave a page with none of our blocks as it is.
#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "collect.h"
#include "encoding.h"
#include "fuzz_support.h"
#include "gives_page_back.h"
#include "insert.h"
#include "removal.h"
#include "streams.h"

namespace {

const char kBlock[] =
    "<!-- Tovarine insert -->\r\n<script language=\"Javascript\">\r\n<!-- \r\n"
    "function preloadNext()  {\r\n"
    "  nextImg1= new Image;  nextImg1.src=\"sub/a.gif\";\r\n"
    "  nextImg2= new Image;  nextImg2.src=\"http://x/b.gif\";\r\n"
    "  nextImg3= new Image;  nextImg3.src=\"sub/q\\\"\\x3Cx\\x3E\\\\\\x3C/script\\x3Ept\\x3E\\r\\n.gif\";\r\n"
    "}\r\n// --></script>\r\n\r\n";
// Every byte that is escaped in a source.
const char kAwkwardSource[] = "q\"<x>\\</script>pt>\r\n.gif";
const char kAttribute[] = " onLoad=\"preloadNext()\"";

struct Expected {
    std::string text;
    bool endsInBodyTag = false;   // the page ended before a body tag's ">"
    bool endsInHalfChar = false;  // ... with the first byte of a double-byte character
};

bool BodyAt(const std::string& s, std::size_t i) { return Lower(s.substr(i, 5)) == "<body"; }

// One past the "-->" that ends a comment whose text starts at `from`; a "-" right
// after a lead byte does not count.
std::size_t CommentEnd(const std::string& s, std::size_t from) {
    for (std::size_t j = from + 2; j < s.size(); ++j)
        if (s[j - 2] == '-' && s[j - 1] == '-' && s[j] == '>' && (j - 2 == from || !IsLeadByte(s[j - 3])))
            return j + 1;
    return s.size();
}

bool IsTagBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool EndsTagName(char c) { return IsTagBlank(c) || c == '/' || c == '>'; }
bool IsAsciiLetter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// The ">" that ends a tag whose name ends before `from`, or the page's size when none
// does: the first outside double-byte pairs and outside values that begin with a
// quote after "=" (blanks around it allowed) and run through their closing quote.
// `unclosed` tells a tag that ends with the page inside such a value.
std::size_t TagEnd(const std::string& s, std::size_t from, bool* unclosed = nullptr) {
    bool second = false, afterEquals = false;
    char quote = 0;
    for (std::size_t j = from; j < s.size(); ++j) {
        const char c = s[j];
        if (!second && quote == 0 && c == '>') return j;
        const bool isSecond = second;
        second = !isSecond && IsLeadByte(c);
        if (quote != 0) {
            if (!isSecond && c == quote) quote = 0;
        } else if (isSecond) {
            afterEquals = false;
        } else if (c == '=') {
            afterEquals = true;
        } else if (!IsTagBlank(c)) {
            if (afterEquals && (c == '"' || c == '\'')) quote = c;
            afterEquals = false;
        }
    }
    if (unclosed != nullptr) *unclosed = quote != 0;
    return s.size();
}

// One past the name of a tag whose "<" stands at `at`, where a name begins (a letter
// after "<" or "</"); else at + 1. Whatever stands in a name is part of it, "<" too.
std::size_t TagNameEnd(const std::string& s, std::size_t at) {
    std::size_t j = at + 1;
    if (j + 1 < s.size() && s[j] == '/' && IsAsciiLetter(s[j + 1])) ++j;
    if (j >= s.size() || !IsAsciiLetter(s[j])) return at + 1;
    while (j < s.size() && !EndsTagName(s[j])) ++j;
    return j;
}

const char* const kRawText[] = {"script", "style", "title", "textarea", "xmp", "iframe",
                                "noembed", "noframes", "noscript", "template", "plaintext"};

// The raw-text element whose start tag's name stands at `at`, or "".
std::string RawTextAt(const std::string& s, std::size_t at) {
    for (const std::string name : kRawText) {
        const std::size_t after = at + name.size();
        if (after < s.size() && Lower(s.substr(at, name.size())) == name &&
            (IsTagBlank(s[after]) || s[after] == '/' || s[after] == '>'))
            return name;
    }
    return "";
}

// One past the end of the raw-text element whose start tag's name stands at `at`.
std::size_t RawTextEnd(const std::string& s, std::size_t at, const std::string& name) {
    std::size_t j = TagEnd(s, at + name.size()) + 1;
    if (name == "plaintext") return s.size();
    for (bool second = false; j < s.size(); ++j) {
        const bool isSecond = second;
        second = !isSecond && IsLeadByte(s[j]);
        if (isSecond || s[j] != '<' || s.compare(j + 1, 1, "/") != 0) continue;
        const std::size_t after = j + 2 + name.size();
        if (after < s.size() && Lower(s.substr(j + 2, name.size())) == name &&
            (IsTagBlank(s[after]) || s[after] == '/' || s[after] == '>'))
            return std::min(TagEnd(s, after) + 1, s.size());
    }
    return s.size();
}

bool EndsInBlankLine(const std::string& s) {
    return s.size() >= 4 && s.compare(s.size() - 4, 4, "\r\n\r\n") == 0;
}

// The last bytes the writer wrote before this page (it keeps them from page to
// page): they decide whether a body tag at the very start gets the separator.
std::string WrittenBefore() {
    std::string before;
    for (int n = 4; n >= 1; --n)
        if (Streams().wrFile.Last(n) != -1) before += static_cast<char>(Streams().wrFile.Last(n));
    return before;
}

// What the rewrite must write for `page` after `before` was written. Body tags that
// start before the end of the page's encoding declaration are left as they are.
Expected Model(const std::string& page, const std::string& before, int declarationEnd) {
    Expected e;
    std::string& out = e.text;
    out = before;
    bool second = false;
    for (std::size_t i = 0; i < page.size();) {
        const bool isSecond = second;
        second = !isSecond && IsLeadByte(page[i]);
        if (isSecond || page[i] != '<') {
            out += page[i++];
        } else if (page.compare(i, 4, "<!--") == 0) {
            const std::size_t end = CommentEnd(page, i + 4);
            out.append(page, i, end - i);
            i = end;
        } else if (bool unclosed = false; BodyAt(page, i) && (TagEnd(page, i + 5, &unclosed), unclosed)) {
            out.append(page, i);  // a quote that never closes: the rest is the tag's
            break;
        } else if (BodyAt(page, i) && static_cast<int>(i) >= declarationEnd) {
            if (!EndsInBlankLine(out)) out += "\r\n";
            out += kBlock;
            const std::size_t k = TagEnd(page, i + 5);
            out.append(page, i, k - i);
            out += kAttribute;
            out += '>';
            e.endsInBodyTag = k == page.size();
            bool pair = false;
            for (std::size_t j = i + 5; j < k; ++j) pair = !pair && IsLeadByte(page[j]);
            e.endsInHalfChar = e.endsInBodyTag && pair;
            i = k + 1;
        } else if (BodyAt(page, i)) {  // before the declaration: copied whole, without a block
            const std::size_t end = std::min(TagEnd(page, i + 5) + 1, page.size());
            out.append(page, i, end - i);
            i = end;
        } else if (const std::string name = RawTextAt(page, i + 1); !name.empty()) {
            const std::size_t end = RawTextEnd(page, i + 1, name);
            out.append(page, i, end - i);
            i = end;
        } else if (const std::size_t nameEnd = TagNameEnd(page, i); nameEnd > i + 1) {
            // Any other start or end tag: its name, then its rest through its ">" under
            // the quote rule, or to the end of the page.
            const std::size_t end = std::min(TagEnd(page, nameEnd) + 1, page.size());
            out.append(page, i, end - i);
            i = end;
        } else {
            out += page[i++];
        }
    }
    out.erase(0, before.size());
    return e;
}

// Pages the removal may change beyond the block (with our call or an applet of ours),
// or a body tag with an onload of its own, which the add tool leaves, do not
// qualify; nor pages the probe cannot read, which the tool never converts.
bool Qualifies(const std::string& page, const char* path) {
    PageEncoding encoding;
    return !MayHoldOurs(page) && ProbeBodyOnload(Streams().rdFile, path, &encoding) == OnloadProbe::None;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SameOpenFiles openFiles;
    const std::string page = WithFragments(StartRun(data, size));
    const std::string path = WriteScratch("page.html", page);
    static char images[3][kValueSize];
    std::strcpy(images[0], "a.gif");
    std::strcpy(images[1], "http://x/b.gif");
    std::strcpy(images[2], kAwkwardSource);
    const std::string before = WrittenBefore();
    const AddResult addResult = InsertPreload(Streams(), AddNames(), path.c_str(), ScratchFolder().c_str(),
                                              PreloadSources{"sub/", images, 3, std::nullopt});
    const std::string added = ReadScratch(path);
    Require(addResult == (added == page ? AddResult::Unchanged : AddResult::Rewritten),
            "the add rewrite succeeds, and says whether it changed the page");
    // The page is read with the lead bytes of its own encoding.
    const PageEncoding encoding =
        DetectEncoding(reinterpret_cast<const unsigned char*>(page.data()), static_cast<int>(page.size()));
    ModelLeadBytes() = LeadBytesOf(encoding);
    Expected expected = Model(page, before, encoding.declarationEnd);
    // A page that the blocks would give another encoding is written as it was.
    const int head = static_cast<int>(std::min<std::size_t>(expected.text.size(), kHeadBytes));
    if (!SameEncoding(DetectEncoding(reinterpret_cast<const unsigned char*>(expected.text.data()), head), encoding))
        expected = Expected{page};
    Require(added == expected.text, "the add rewrite writes the page with blocks and attributes");
    Require(access(ScratchPath("addtov0.tmp").c_str(), F_OK) != 0, "the temporary copy is gone");

    const std::string original = WriteScratch("original.html", page);
    if (!MayHoldOurBlock(page)) {
        Require(RemovePreload(Streams(), RemoveNames(), original.c_str()) == RemoveResult::Unchanged &&
                    ReadScratch(original) == page,
                "a page with none of our blocks is left as it is");
    }
    if (!Qualifies(page, original.c_str())) return 0;
    if (expected.endsInHalfChar) return 0;
    const RemoveResult removeResult = RemovePreload(Streams(), RemoveNames(), path.c_str());
    const std::string back = ReadScratch(path);
    Require(removeResult == (back == added ? RemoveResult::Unchanged : RemoveResult::Rewritten),
            "the remove rewrite succeeds, and says whether it changed the page");
    Require(GivesPageBack(page, back), "removing gives the page back");
    return 0;
}
