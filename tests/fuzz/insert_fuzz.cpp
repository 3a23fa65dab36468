// The add tool's rewrite against a simple model of what it must write, reading every
// tag as a browser's tokenizer reads it: every byte of the page copied, the block in
// front of each body tag outside comments, raw text, scripts (escaped or not) and other
// tags (their names and quoted values), and the attribute before the ">" that ends the
// tag; nothing after a tag that the page's end cuts short. No byte that the tags'
// states look at is ever the second byte of a pair, so the model reads no pairs. The
// pages hold fragments of our marks and of authors' comments that begin like them.
// Then the remove tool's rewrite must give every qualifying page back, and leave a
// page with none of our blocks as it is.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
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

bool IsTagBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool EndsTagName(char c) { return IsTagBlank(c) || c == '/' || c == '>'; }
bool IsAsciiLetter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// One past the first `end` at or after `from`, or the page's size.
std::size_t After(const std::string& s, std::size_t from, const char* end) {
    const std::size_t at = s.find(end, from);
    return at == std::string::npos ? s.size() : at + std::strlen(end);
}

// One past the ">" that ends a comment whose text starts at `from` (after "<!--"), or
// the page's size: a ">" after "--" (the opening's dashes count), or after "--!" whose
// dashes are the comment's own.
std::size_t CommentEnd(const std::string& s, std::size_t from) {
    for (std::size_t k = from; k < s.size(); ++k) {
        if (s[k] != '>') continue;
        if (s[k - 1] == '-' && s[k - 2] == '-') return k + 1;
        if (k >= from + 3 && s[k - 1] == '!' && s[k - 2] == '-' && s[k - 3] == '-') return k + 1;
    }
    return s.size();
}

// The ">" that ends a tag whose name ends at `from`, or the page's size when none
// does, through the states of a tag's attributes: a quote opens a value only where
// one begins (after "=" and blanks), and ">" inside it ends nothing. *selfClosing
// tells a "/" right before that ">".
std::size_t TagClose(const std::string& s, std::size_t from, bool* selfClosing = nullptr) {
    enum { BeforeName, Name, AfterName, BeforeValue, Quoted, Unquoted, AfterQuoted, Slash } state = BeforeName;
    char quote = 0;
    for (std::size_t j = from; j < s.size(); ++j) {
        const char c = s[j];
        if (state == Quoted) {
            if (c == quote) state = AfterQuoted;
            continue;
        }
        if (c == '>') {
            if (selfClosing != nullptr) *selfClosing = state == Slash;
            return j;
        }
        const bool blank = IsTagBlank(c);
        switch (state) {
            case Name: state = blank ? AfterName : c == '/' ? Slash : c == '=' ? BeforeValue : Name; break;
            case AfterName: state = blank ? AfterName : c == '/' ? Slash : c == '=' ? BeforeValue : Name; break;
            case BeforeValue:
                if (c == '"' || c == '\'') {
                    quote = c;
                    state = Quoted;
                } else if (!blank) {
                    state = Unquoted;
                }
                break;
            case Unquoted: state = blank ? BeforeName : Unquoted; break;
            default: state = blank ? BeforeName : c == '/' ? Slash : Name; break;  // BeforeName, AfterQuoted, Slash
        }
    }
    return s.size();
}

// The name (in lower case) of the tag whose "<" or "</" ends right before `at`, or ""
// when no letter begins one there.
std::string NameAt(const std::string& s, std::size_t at) {
    if (at >= s.size() || !IsAsciiLetter(s[at])) return "";
    std::size_t j = at;
    while (j < s.size() && !EndsTagName(s[j])) ++j;
    return Lower(s.substr(at, j - at));
}

// True when an end tag of the element, whole up to a byte that ends its name, stands at `at`.
bool EndTagAt(const std::string& s, std::size_t at, const std::string& name) {
    const std::size_t after = at + 2 + name.size();
    return s.compare(at, 2, "</") == 0 && after < s.size() && Lower(s.substr(at + 2, name.size())) == name &&
           EndsTagName(s[after]);
}

// One past the end tag that ends a raw-text element whose text starts at `from`.
std::size_t RawTextEnd(const std::string& s, std::size_t from, const std::string& name) {
    for (std::size_t j = s.find('<', from); j != std::string::npos; j = s.find('<', j + 1))
        if (EndTagAt(s, j, name)) return std::min(TagClose(s, j + 2 + name.size()) + 1, s.size());
    return s.size();
}

// ... and a script's: "<!--" escapes its text, and there a "<script" (whole name) holds
// off its "</script>" up to a "</script>" of its own; "-->" ends either.
std::size_t ScriptEnd(const std::string& s, std::size_t from) {
    enum { Data, Escaped, DoubleEscaped } state = Data;
    int dashes = 0;
    for (std::size_t j = from; j < s.size(); ++j) {
        const char c = s[j];
        if (c == '<') {
            const bool end = EndTagAt(s, j, "script");
            if (end && state != DoubleEscaped) return std::min(TagClose(s, j + 8) + 1, s.size());
            if (end) {
                state = Escaped;
            } else if (state == Data && s.compare(j, 4, "<!--") == 0) {
                state = Escaped;
                dashes = 2;
                j += 3;
                continue;
            } else if (state == Escaped && Lower(s.substr(j + 1, 6)) == "script" && j + 7 < s.size() &&
                       EndsTagName(s[j + 7])) {
                state = DoubleEscaped;
            }
            dashes = 0;
        } else if (state != Data) {
            if (c == '-') {
                dashes = std::min(dashes + 1, 2);
                continue;
            }
            if (c == '>' && dashes == 2) state = Data;
            dashes = 0;
        }
    }
    return s.size();
}

bool IsRawText(const std::string& name) {
    for (const char* raw : {"style", "title", "textarea", "xmp", "iframe", "noembed", "noframes", "noscript", "template"})
        if (name == raw) return true;
    return false;
}

bool LeavesForeignContent(const std::string& name) {
    for (const char* html : {"b",    "big", "blockquote", "body", "br",   "center", "code",  "dd",     "div",
                             "dl",   "dt",  "em",         "embed", "h1",  "h2",     "h3",    "h4",     "h5",
                             "h6",   "head", "hr",        "i",    "img",  "li",     "listing", "menu", "meta",
                             "nobr", "ol",  "p",          "pre",  "ruby", "s",      "small", "span",   "strong",
                             "strike", "sub", "sup",      "table", "tt",  "u",      "ul",    "var"})
        if (name == html) return true;
    return false;
}

// A body tag a browser reads: where its "<" and its ">" stand.
struct BodyTag {
    std::size_t open, close;
};

// The page read as a browser's tokenizer reads it, for its body tags.
std::vector<BodyTag> BodyTags(const std::string& s) {
    std::vector<BodyTag> tags;
    int foreign = 0;  // how deep in svg and math
    for (std::size_t i = s.find('<'); i < s.size(); i = s.find('<', i)) {
        const std::size_t at = i;
        if (s.compare(i, 4, "<!--") == 0) {
            i = CommentEnd(s, i + 4);
            continue;
        }
        if (s.compare(i, 2, "<!") == 0) {
            i = foreign > 0 && s.compare(i, 9, "<![CDATA[") == 0 ? After(s, i + 9, "]]>") : After(s, i + 2, ">");
            continue;
        }
        const bool end = s.compare(i, 2, "</") == 0;
        const std::string name = NameAt(s, i + (end ? 2 : 1));
        if (name.empty()) {
            i = s.compare(i, 2, "<?") == 0 || (end && i + 2 < s.size()) ? After(s, i + 2, ">") : i + 1;
            continue;
        }
        bool selfClosing = false;
        const std::size_t close = TagClose(s, i + (end ? 2 : 1) + name.size(), &selfClosing);
        if (close == s.size()) break;  // the page's end cuts the tag short: no tag
        i = close + 1;
        if (end) {
            if (foreign > 0 && (name == "svg" || name == "math")) --foreign;
            if (foreign > 0 && (name == "p" || name == "br")) foreign = 0;
            continue;
        }
        if (foreign > 0 && LeavesForeignContent(name)) foreign = 0;
        if (name == "svg" || name == "math") foreign += selfClosing ? 0 : 1;
        if (name == "body") tags.push_back({at, close});
        if (foreign > 0) continue;
        if (name == "plaintext") break;
        if (name == "script") i = ScriptEnd(s, i);
        if (IsRawText(name)) i = RawTextEnd(s, i, name);
    }
    return tags;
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

// What the rewrite must write for `page` after `before` was written: the block in
// front of each body tag and the attribute before its ">". Body tags that start before
// the end of the page's encoding declaration are left as they are.
std::string Model(const std::string& page, const std::string& before, int declarationEnd) {
    std::string out = before;
    std::size_t copied = 0;
    for (const BodyTag& tag : BodyTags(page)) {
        if (static_cast<int>(tag.open) < declarationEnd) continue;
        out.append(page, copied, tag.open - copied);
        if (!EndsInBlankLine(out)) out += "\r\n";
        out += kBlock;
        out.append(page, tag.open, tag.close - tag.open);
        out += kAttribute;
        copied = tag.close;
    }
    out.append(page, copied);
    return out.substr(before.size());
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
    std::string expected = Model(page, before, encoding.declarationEnd);
    // A page that the blocks would give another encoding is written as it was.
    const int head = static_cast<int>(std::min<std::size_t>(expected.size(), kHeadBytes));
    if (!SameEncoding(DetectEncoding(reinterpret_cast<const unsigned char*>(expected.data()), head), encoding))
        expected = page;
    Require(added == expected, "the add rewrite writes the page with blocks and attributes");
    Require(access(ScratchPath("addtov0.tmp").c_str(), F_OK) != 0, "the temporary copy is gone");

    const std::string original = WriteScratch("original.html", page);
    if (!MayHoldOurBlock(page)) {
        Require(RemovePreload(Streams(), RemoveNames(), original.c_str()) == RemoveResult::Unchanged &&
                    ReadScratch(original) == page,
                "a page with none of our blocks is left as it is");
    }
    if (!Qualifies(page, original.c_str())) return 0;
    const RemoveResult removeResult = RemovePreload(Streams(), RemoveNames(), path.c_str());
    const std::string back = ReadScratch(path);
    Require(removeResult == (back == added ? RemoveResult::Unchanged : RemoveResult::Rewritten),
            "the remove rewrite succeeds, and says whether it changed the page");
    Require(GivesPageBack(page, back), "removing gives the page back");
    return 0;
}
