#include <gtest/gtest.h>

#include <string>

#include "codepage.h"
#include "files.h"
#include "streams.h"
#include "tag.h"
#include "tokenizer.h"

namespace {

const char* const kNames[] = {"body", "raw", "a", "area", "link", "img", "image", "applet", "meta", "foreign", "other"};

// The tokens of a page as one string: text as it is; a comment as {!--} or {!-- marker}
// before its bytes; a start tag as {kind|its bytes}, " endless" after the kind when it
// runs to the end of the page; a raw-text start tag as {name} before its bytes, and
// each "<" inside raw text that ends nothing as {in raw} before it.
class Recorder : public TokenConsumer {
public:
    void Text(const unsigned char* bytes, int n) { tokens.append(reinterpret_cast<const char*>(bytes), n); }
    void Comment(CommentToken& comment) { tokens += comment.IsMarker() ? "{!-- marker}" : "{!--}"; }
    void Tag(StartTag& tag) {
        if (tag.Name() == TagName::RawText) {
            std::string name = kRawTextElements[tag.Element()];
            for (char& c : name) c = static_cast<char>(c | 0x20);
            tokens += "{" + name + "}";
            return;
        }
        std::string bytes = "<";
        auto keep = [&](const unsigned char* b, int n) { bytes.append(reinterpret_cast<const char*>(b), n); };
        tag.TakeName(keep);
        const bool endless = tag.RunsToPageEnd();
        TakeTagRest(tag.In(), keep);
        const bool bodyLike = tag.Name() == TagName::Body && !tag.IsBodyElement();
        tokens += std::string("{") + (bodyLike ? "body-like" : kNames[static_cast<int>(tag.Name())]) +
                  (endless ? " endless|" : "|") + bytes + "}";
        tag.Took();
    }
    bool InRawText(int) {
        tokens += "{in raw}";
        return false;
    }
    std::string tokens;
};

LeadBytes ShiftJis() { return LeadBytes{}.Add(0x81, 0x9F).Add(0xE0, 0xFC); }

std::string Tokens(const std::string& page, const LeadBytes& lead) {
    ScratchDir dir;
    WriteFile(dir / "page.html", page);
    ByteReader in;
    EXPECT_EQ(in.Open((dir / "page.html").c_str()), 0);
    Recorder recorder;
    auto step = [] { return std::int64_t{1} << 40; };
    Tokenize(in, lead, step, recorder);
    return recorder.tokens;
}

// Every tag as a browser reads it, in a single-byte page and in Shift_JIS, where a
// byte from 0x81 to 0x9F or 0xE0 to 0xFC leads a pair and the byte after it is no
// quote, no "<" and no ">".
TEST(MarkupTest, TokensOfTagShapes) {
    struct Case {
        std::string page, tokens;
        std::string sjis = "";  // the tokens in Shift_JIS, when they differ
    } cases[] = {
        {"a<b>c", "a{other|<b>}c"},
        {"<img alt=\"see <body> here\" src=\"x.gif\"><body>", "{img|<img alt=\"see <body> here\" src=\"x.gif\">}{body|<body>}"},
        {"<p title=\"use <body onload=init()> to start\"><body>",
         "{other|<p title=\"use <body onload=init()> to start\">}{body|<body>}"},
        {"<a title=\"next >\" href=\"p2.html\">x</a>", "{a|<a title=\"next >\" href=\"p2.html\">}x</a>"},
        {"<a title = 'a>b' href=x>", "{a|<a title = 'a>b' href=x>}"},
        {"<AREA href=\"<x>\"><Link rel=next><META charset=x><APPLET code=x>",
         "{area|<AREA href=\"<x>\">}{link|<Link rel=next>}{meta|<META charset=x>}{applet|<APPLET code=x>}"},
        {"<imgsrc=a.gif><abbr title=x><links>", "{img|<imgsrc=a.gif>}{other|<abbr title=x>}{other|<links>}"},
        {"<bodyonload=x><BODY title=\"a>b\">", "{body-like|<bodyonload=x>}{body|<BODY title=\"a>b\">}"},
        // A "<" inside a name is one of its bytes.
        {"<title<body>x", "{other|<title<body>}x"},
        {"<a<body href=x>", "{other|<a<body href=x>}"},
        // A quote that never closes runs to the end of the page, and the tag with it.
        {"<p title=\"never closed><body>", "{other endless|<p title=\"never closed><body>}"},
        {"<body title='x><body>", "{body endless|<body title='x><body>}"},
        {"<script =\"></script><body>", "{script}<script =\"></script>{body|<body>}"},
        {"<p title=x\"y><body>", "{other|<p title=x\"y>}{body|<body>}"},  // no value begins with that quote
        {"<p a=b", "{other endless|<p a=b}"},                             // the page ends the tag: none
        {"<p class=><body>", "{other|<p class=>}{body|<body>}"},           // an empty value, then the end
        {"<p class= \n>\"<body>", "{other|<p class= \n>}\"{body|<body>}"},
        // End tags: their quoted values are text too.
        {"</p title=\"<body>\"><body>", "</p title=\"<body>\">{body|<body>}"},
        {"</ p><body>", "</ p>{body|<body>}"},
        // Raw text: nothing inside is a tag or comment, up to the element's own end tag.
        {"<script>a<b>\"</script ><body>", "{script}<script>a{in raw}<b>\"</script >{body|<body>}"},
        {"<script title='>'>x</script><body>", "{script}<script title='>'>x</script>{body|<body>}"},
        {"<textarea><!-- </textarea> --><body>", "{textarea}<textarea>{in raw}<!-- </textarea> -->{body|<body>}"},
        {"<style></styles></style><body>", "{style}<style>{in raw}</styles></style>{body|<body>}"},
        {"<xmp></xmp title=\"</xmp>\"><body>", "{xmp}<xmp></xmp title=\"</xmp>\">{body|<body>}"},
        {"<plaintext></plaintext><body>", "{plaintext}<plaintext>{in raw}</plaintext>{in raw}<body>"},
        {"<noscript><body></NOSCRIPT\n><body>", "{noscript}<noscript>{in raw}<body></NOSCRIPT\n>{body|<body>}"},
        {"<iframe>never ends<body>", "{iframe}<iframe>never ends{in raw}<body>"},
        // Comments.
        {"<!-- <body> -->x<body>", "{!--}<!-- <body> -->x{body|<body>}"},
        {"<!-- Tovarine insert -->", "{!-- marker}<!-- Tovarine insert -->"},
        {"<!- <body>", "<!- <body>"},
        {"<!--never closed <body>", "{!--}<!--never closed <body>"},
        {"<<a href=x>", "<{a|<a href=x>}"},
        // Double-byte pairs around each.
        {"\x83<body>", "\x83{body|<body>}"},
        // Lead-byte values in a row pair up from the first: an even count leaves the "<" its own.
        {"\x83\x83<body>", "\x83\x83{body|<body>}"},
        {"\x83\x83\x83<body>", "\x83\x83\x83{body|<body>}"},
        {"x\x83<\x83<body>", "x\x83<\x83{body|<body>}"},
        {"\x83<\x83\x83<body>", "\x83<\x83\x83{body|<body>}"},
        {"\x83" "a\x83<body>\x83", "\x83" "a\x83{body|<body>}\x83"},
        {"<p title=\"\x83\"><body>\"", "{other|<p title=\"\x83\">}{body|<body>}\""},
        {"<body title=\x83>x>", "{body|<body title=\x83>}x>"},
        {"<body title=\"\x83\">", "{body|<body title=\"\x83\">}"},
        {"<!-- \x81--><body> --><body>", "{!--}<!-- \x81-->{body|<body>} -->{body|<body>}"},
        {"<script>\x81</script><body></script><body>", "{script}<script>\x81</script>{body|<body>}</script>{body|<body>}"},
        {"<p title=\"\x83\x22\"><body>", "{other|<p title=\"\x83\x22\">}{body|<body>}"},
        // Comments end where a browser ends them.
        {"<!--><body>", "{!--}<!-->{body|<body>}"},
        {"<!---><body>", "{!--}<!--->{body|<body>}"},
        {"<!-- a --!><body>", "{!--}<!-- a --!>{body|<body>}"},
        {"<!-- a ---><body>", "{!--}<!-- a --->{body|<body>}"},
        {"<!--!><body>-->x", "{!--}<!--!><body>-->x"},
        {"<!---!><body>-->x", "{!--}<!---!><body>-->x"},
        {"<!-- a --!-><body> -->x", "{!--}<!-- a --!-><body> -->x"},
        // What a browser reads as a comment of its own, through the first ">".
        {"<!x <body>><body>", "<!x <body>>{body|<body>}"},
        {"<!DOCTYPE html PUBLIC \"a>b\"><body>", "<!DOCTYPE html PUBLIC \"a>b\">{body|<body>}"},
        {"<?x <body>><body>", "<?x <body>>{body|<body>}"},
        {"</ x <body>><body>", "</ x <body>>{body|<body>}"},
        {"</><body>", "</>{body|<body>}"},
        {"<![CDATA[ <body> ]]><body>", "<![CDATA[ <body> ]]>{body|<body>}"},
        // A quote opens a value only where a value begins.
        {"<p a=b=\"><body>", "{other|<p a=b=\">}{body|<body>}"},
        {"<x =\"><body>", "{other|<x =\">}{body|<body>}"},
        {"<x a=\"1\"=\"2><body>", "{other|<x a=\"1\"=\"2>}{body|<body>}"},
        {"<x a= =\"><body>", "{other|<x a= =\">}{body|<body>}"},
        {"<x/=\"><body>", "{other|<x/=\">}{body|<body>}"},
        {"<x a=\"1\"b=\"<body>\"/><body>", "{other|<x a=\"1\"b=\"<body>\"/>}{body|<body>}"},
        // A script's text: "<!--" escapes it, and a "<script" there holds its "</script>".
        {"<script><!--\ndocument.write(\"<script src=c.js></script><body>\");\n// --></script>\n<body>",
         "{script}<script>{in raw}<!--\ndocument.write(\"{in raw}<script src=c.js>{in raw}</script>{in raw}<body>\");\n// "
         "--></script>\n{body|<body>}"},
        {"<script>var a=\"<!--<script>\";</script><body>",
         "{script}<script>var a=\"{in raw}<!--{in raw}<script>\";{in raw}</script>{in raw}<body>"},
        {"<script><!-- a --></script><body>", "{script}<script>{in raw}<!-- a --></script>{body|<body>}"},
        {"<script><!--></script><body>", "{script}<script>{in raw}<!--></script>{body|<body>}"},
        {"<script><!-- <script> --></script><body>",
         "{script}<script>{in raw}<!-- {in raw}<script> --></script>{body|<body>}"},
        {"<script><!-- </script><body>", "{script}<script>{in raw}<!-- </script>{body|<body>}"},
        {"<style><!-- <script></style><body>", "{style}<style>{in raw}<!-- {in raw}<script></style>{body|<body>}"},
        // Inside svg and math no element has raw text.
        {"<svg><style><body></style></svg><body>", "{foreign|<svg>}{style}<style>{body|<body>}</style></svg>{body|<body>}"},
        {"<math><title><b></title><body>", "{foreign|<math>}{title}<title>{other|<b>}</title>{body|<body>}"},
        {"<svg/><style><body></style><body>", "{foreign|<svg/>}{style}<style>{in raw}<body></style>{body|<body>}"},
        {"<math/\r><style><body></style><body>",
         "{foreign|<math/\r>}{style}<style>{body|<body>}</style>{body|<body>}"},
        {"<svg / ><style><body></style><body>",
         "{foreign|<svg / >}{style}<style>{body|<body>}</style>{body|<body>}"},
        {"<svg><p><style><body></style><body>",
         "{foreign|<svg>}{other|<p>}{style}<style>{in raw}<body></style>{body|<body>}"},
        {"<svg></svg><style><body></style><body>", "{foreign|<svg>}</svg>{style}<style>{in raw}<body></style>{body|<body>}"},
        {"<svg><![CDATA[<body>]]></svg><body>", "{foreign|<svg>}<![CDATA[<body>]]></svg>{body|<body>}"},
        // The body element's tag is BODY whole; IMAGE is an image.
        {"<bodyx><body-wrapper><BODYguard><body:x><BODY>",
         "{body-like|<bodyx>}{body-like|<body-wrapper>}{body-like|<BODYguard>}{body-like|<body:x>}{body|<BODY>}"},
        {"<image src=a.gif>", "{image|<image src=a.gif>}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tokens(c.page, LeadBytes{}), c.tokens) << c.page;
        EXPECT_EQ(Tokens(c.page, ShiftJis()), c.sjis.empty() ? c.tokens : c.sjis) << "Shift_JIS: " << c.page;
    }
}

// Every sorted name in either case, and names one letter off or one longer or shorter.
TEST(MarkupTest, NamesSorted) {
    struct Case {
        std::string name;
        TagName kind;
        int element = -1;
        int length = static_cast<int>(name.size());
    } cases[] = {
        {"a", TagName::A},        {"AREA", TagName::Area},  {"applet", TagName::Applet}, {"Link", TagName::Link},
        {"meta", TagName::Meta},  {"b", TagName::Other},    {"bod", TagName::Other},     {"bodyx", TagName::Body, -1, 4},
        {"im", TagName::Other},   {"imgx", TagName::Img},   {"ab", TagName::Other},      {"areas", TagName::Other},
        {"lin", TagName::Other},  {"metas", TagName::Other}, {"TEMPLATX", TagName::Other}, {"noscripS", TagName::Other},
        {"scrip", TagName::Other}, {"scripts", TagName::Other}, {"plaintexts", TagName::Other},
        {"p", TagName::Other},    {"Div", TagName::Other},
    };
    for (const Case& c : cases) {
        const TagNameRead read = NameSorter::Sort(reinterpret_cast<const unsigned char*>(c.name.data()),
                                                  static_cast<int>(c.name.size()));
        EXPECT_EQ(read.name, c.kind) << c.name;
        EXPECT_EQ(read.element, c.element) << c.name;
        EXPECT_EQ(read.length, c.length) << c.name;
    }
    for (int e = 0; e < kRawTextCount; ++e)
        for (const bool lower : {false, true}) {
            std::string name = kRawTextElements[e];
            if (lower)
                for (char& c : name) c = static_cast<char>(c | 0x20);
            const TagNameRead read =
                NameSorter::Sort(reinterpret_cast<const unsigned char*>(name.data()), static_cast<int>(name.size()));
            EXPECT_EQ(read.name, TagName::RawText) << name;
            EXPECT_EQ(read.element, e) << name;
        }
}

// A tag longer than the reader's block is read whole all the same, and a reader goes
// back to a bookmark before its block by reading its file again.
TEST(MarkupTest, TagsAcrossBlocks) {
    const std::string value(3 * kStreamBuffer, 'v');
    EXPECT_EQ(Tokens("<p title=\"" + value + "\"><body>", LeadBytes{}),
              "{other|<p title=\"" + value + "\">}{body|<body>}");
    EXPECT_EQ(Tokens("<p title=\"" + value + "><body>", LeadBytes{}),
              "{other endless|<p title=\"" + value + "><body>}");
    // A lead byte last in the block pairs with no "<" after it.
    for (const int before : {1, 2})
        EXPECT_EQ(Tokens(std::string(kStreamBuffer - before, 't') + "\x83<body><body>", ShiftJis()),
                  std::string(kStreamBuffer - before, 't') + "\x83{body|<body>}{body|<body>}")
            << before;
    // Comments, bogus comments and escaped scripts across the block's end.
    for (int before = 1; before <= 6; ++before) {
        const std::string filler(kStreamBuffer - before, 't');
        EXPECT_EQ(Tokens(filler + "<!---><body>", LeadBytes{}), filler + "{!--}<!--->{body|<body>}") << before;
        EXPECT_EQ(Tokens(filler + "<?x<body>><body>", LeadBytes{}), filler + "<?x<body>>{body|<body>}") << before;
        EXPECT_EQ(Tokens(filler + "<script><!--<script></script>--></script><body>", LeadBytes{}),
                  filler + "{script}<script>{in raw}<!--{in raw}<script>{in raw}</script>--></script>{body|<body>}")
            << before;
    }
    // Start and end tags whose names or ends lie past the block's end, wherever it falls.
    for (int before = 1; before <= 8; ++before) {
        const std::string filler(kStreamBuffer - before, 't');
        EXPECT_EQ(Tokens(filler + "</p title=\">\"><imgsrc=x><body>", LeadBytes{}),
                  filler + "</p title=\">\">{img|<imgsrc=x>}{body|<body>}")
            << before;
    }
    const std::string text(kStreamBuffer - 3, 't');
    EXPECT_EQ(Tokens(text + "<script>x</script><body>", LeadBytes{}), text + "{script}<script>x</script>{body|<body>}");
}

}  // namespace
