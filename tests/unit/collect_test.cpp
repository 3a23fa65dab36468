#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "body_tag.h"
#include "collect.h"
#include "files.h"
#include "streams.h"
#include "test_system.h"

namespace {

using Values = std::vector<std::string>;

class CollectTest : public ::testing::Test {
protected:
    void SetUp() override { ResetBytesAndBatch(); }
    void TearDown() override { UseAnsiCodePage(0); }

    std::string Page(const std::string& text) {
        WriteFile(dir / "page.html", text);
        return dir / "page.html";
    }
    Values Links(const std::string& text, int* count = nullptr) {
        const int n = CollectLinks(Page(text).c_str(), links);
        if (count) *count = n;
        return Values(links, links + (n > 0 ? n : 0));
    }
    Values Images(const std::string& text, int* count = nullptr) {
        const int n = CollectImages(Page(text).c_str(), images);
        if (count) *count = n;
        return Values(images, images + (n > 0 ? n : 0));
    }
    // The scanners, through the run's streams.
    int CollectLinks(const char* path, char (*table)[kValueSize]) {
        return ::CollectLinks(streams.sourceFile, path, table, &encoding);
    }
    int CollectImages(const char* path, char (*table)[kValueSize]) {
        return ::CollectImages(streams.sourceFile, path, table, &encoding);
    }
    OnloadProbe ProbeBodyOnload(const char* path) { return ::ProbeBodyOnload(streams.rdFile, path, &encoding); }
    ScratchDir dir;
    RunStreams streams;
    PageEncoding encoding;
    char links[kLinkRows][kValueSize];
    char images[kImageRows][kValueSize];
};

TEST_F(CollectTest, LinkTargets) {
    struct Case {
        std::string page;
        Values links;
    } cases[] = {
        {R"(<a href="next.html">)", {"next.html"}},
        {R"(<A HREF = 'my page.html'>)", {"my page.html"}},
        {R"(<a title="x" href="y">)", {"y"}},
        {R"(<a name="top"> <abbr title="x"> <a> <address>)", {}},
        {"<a\nhref=n.html >", {"n.html"}},
        {"<!-- <a href=x> --> <a href=y >", {"y"}},
        {"<!-- never ends <a href=x>", {}},
        {"<!---->\n<a href=y >", {"y"}},
        {"<!--><a href=x> --> <a href=y >", {"x", "y"}},  // "<!-->" is a whole comment
        {"<! <a href=y >", {}},  // a comment of its own kind, through the first ">"
        {"<! x> <a href=y >", {"y"}},
        {"<<a href=x >", {"x"}},
        {R"(<a href="x")", {}},  // the page ends the tag: a browser reads none
        {R"(<a href="it's">)", {"it's"}},
        {R"(<a href="'q"x'>)", {"'q"}},  // the other quote is text of the value
        {R"(<a href='"q"'>)", {"\"q\""}},
        {"<a href=a\x1a" "b>", {"a"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Links(c.page), c.links) << c.page;
}

// ">" ends an unquoted value and the tag with it; inside quotes it is a byte like
// any other.
TEST_F(CollectTest, GreaterThanEndsAnUnquotedValue) {
    struct Case {
        std::string page;
        Values links, images;
    } cases[] = {
        {"<a href=p2.html>next</a>\r\n", {"p2.html"}, {}},
        {"<IMG SRC=plain.gif>", {}, {"plain.gif"}},
        {"<a href=x>", {"x"}, {}},  // at the page's end
        {"<a href=x", {}, {}},
        {"<a href=a.html>text href=b.html <a href=c.html>", {"a.html", "c.html"}, {}},
        {"<img src=a.gif><img src=b.gif>", {}, {"a.gif", "b.gif"}},
        {"<a href=>", {""}, {}},
        {R"(<a href="a>b.html">)", {"a>b.html"}, {}},
        {"<img src='a>b.gif'>", {}, {"a>b.gif"}},
        {"<a href=x;y>", {"x"}, {}},  // the ends it always had stay
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Links(c.page), c.links) << c.page;
        EXPECT_EQ(Images(c.page), c.images) << c.page;
    }
}

// "href" and "src" count only as whole names: a blank or "=" follows them.
TEST_F(CollectTest, WholeAttributeNames) {
    struct Case {
        std::string page;
        Values links, images;
    } cases[] = {
        {R"(<img src="a.jpg" srcset="a-2x.jpg 2x">)", {}, {"a.jpg"}},
        {R"(<img srcset="a-2x.jpg 2x">)", {}, {}},
        {R"(<a hreflang="en" href="x">)", {"x"}, {}},
        {R"(<a hreflang="en">)", {}, {}},
        {"<a hreflang=en href=z>", {"z"}, {}},
        {R"(<a href = "x" >)", {"x"}, {}},
        {"<a href\t=y>", {"y"}, {}},
        {"<img src\x1a=a.gif>", {}, {}},  // Ctrl-Z is a byte of the name
        {"<img src\r\n=a.gif>", {}, {"a.gif"}},
        {"<a hrefx=y>", {}, {}},
        {"<a href>x y", {}, {}},
        {"<img src>", {}, {}},
        {"<a href,x>", {}, {}},
        {"<a href", {}, {}},
        {"<a href=,:;=v;w>", {"v"}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Links(c.page), c.links) << c.page;
        EXPECT_EQ(Images(c.page), c.images) << c.page;
    }
}

TEST_F(CollectTest, ImageSources) {
    struct Case {
        std::string page;
        Values images;
    } cases[] = {
        {R"(<img src="a.gif">)", {"a.gif"}},
        {"<IMG SRC=a.gif >", {"a.gif"}},
        {R"(<imgsrc="b.gif">)", {"b.gif"}},
        {R"(<imgx src="b.gif">)", {"b.gif"}},
        {R"(<image src="b.gif">)", {"b.gif"}},  // a browser's img
        {R"(<svg><image href="c.gif"></svg>)", {}},
        {R"(<img alt="src=x">)", {}},
        {R"(<img alt="<img src=hidden.gif>" src="shown.gif">)", {"shown.gif"}},
        {R"(<img alt=x src='c d.png' width=1>)", {"c d.png"}},
        {R"(<a href="a.html"><img src="i.gif"></a>)", {"i.gif"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Images(c.page), c.images) << c.page;
}

TEST_F(CollectTest, DoubleByteValuesAndTags) {
    if (!UseAnsiCodePage(932)) GTEST_SKIP() << "needs code page 932";
    // 0x95 0x5C is a pair; 0x83 before a quote, a blank, ">" or "<" stands alone, as
    // a browser's decoder reads it: no byte below 0x40 ends a pair.
    EXPECT_EQ(Links("<a href=\"\x95\\\x83\".html\">"), (Values{"\x95\\\x83"}));
    EXPECT_EQ(Links("<a href=\x83 x>"), (Values{"\x83"}));
    EXPECT_EQ(Links("<a href=\x83>x>y"), (Values{"\x83"}));
    EXPECT_EQ(Links("\x81<a href=x > <a href=y >"), (Values{"x", "y"}));
    EXPECT_EQ(Links("<!-- \x81-->x <a href=x > --> <a href=y >"), (Values{"x", "y"}));
    // A pair whose second byte is a letter or a backslash stays whole.
    EXPECT_EQ(Links("<a href=\x83\x5C.html>"), (Values{"\x83\x5C.html"}));
}

TEST_F(CollectTest, TableLimits) {
    std::string page;
    for (int i = 0; i < 70; ++i) page += "<a href=l" + std::to_string(i) + " >";
    int n = 0;
    const Values got = Links(page, &n);
    EXPECT_EQ(n, 62);
    EXPECT_EQ(got.front(), "l0");
    EXPECT_EQ(got.back(), "l61");
    EXPECT_STREQ(links[62], "l69");  // read, never counted
    std::strcpy(links[63], "untouched");
    Links(page);
    EXPECT_STREQ(links[63], "untouched");

    page.clear();
    for (int i = 0; i < 130; ++i) page += "<img src=i" + std::to_string(i) + ".gif >";
    Values images = Images(page, &n);
    EXPECT_EQ(n, 126);
    EXPECT_EQ(images.back(), "i125.gif");
}

// A value longer than 257 bytes is dropped whole: not stored, not counted, and the
// rest of it is no further words of the tag.
TEST_F(CollectTest, OverlongValues) {
    const std::string v257(257, 'v'), v300(300, 'v');
    struct Case {
        std::string page;
        Values links, images;
    } cases[] = {
        {"<a href=\"" + v257 + "\"><img src=" + v257 + ">", {v257}, {v257}},
        {"<a href=\"" + v300 + "\" > <a href=next >", {"next"}, {}},
        {"<a href=" + v300 + "><a href=next>", {"next"}, {}},
        // The rest of the value holds what would read as an attribute.
        {"<img src=\"" + v257 + " src=cut.gif\"><img src=b.gif>", {}, {"b.gif"}},
        {"<a href='" + v300 + " href=cut.html'>", {}, {}},
        {"<img src=" + v300 + " alt=x src=b.gif>", {}, {"b.gif"}},
        {"<a href=\"" + v300, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Links(c.page), c.links) << c.page;
        EXPECT_EQ(Images(c.page), c.images) << c.page;
    }
    // Past the limit the dropped value is not counted either.
    std::string page;
    for (int i = 0; i < 61; ++i) page += "<a href=l" + std::to_string(i) + " >";
    int n = 0;
    Links(page + "<a href=" + v300 + "><a href=last>", &n);
    EXPECT_EQ(n, 62);
    EXPECT_STREQ(links[61], "last");

    if (!UseAnsiCodePage(932)) return;
    const std::string cut = std::string(256, 'w') + "\x88\xea" + "tail";
    EXPECT_EQ(Links("<a href=\"" + cut + "\"><a href=next>"), (Values{"next"}));
    // A quote after a lead byte ends the dropped value: the lead byte stands alone.
    EXPECT_EQ(Images("<img src=\"" + v300 + "\x83\" src=cut.gif>"), (Values{"cut.gif"}));
}

// A value ends at its closing quote, and the tag's next word follows it; a value that
// does not fit is read to its end all the same.
TEST_F(CollectTest, AValueIsReadToItsEnd) {
    EXPECT_EQ(Links("<a href= \"abc\" rest href=d>"), (Values{"abc", "d"}));
    EXPECT_EQ(Links("<a href=\"" + std::string(300, 'x') + "\" href=after>"), (Values{"after"}));
}

// A copy up to a tag's end: a ">" after a lead byte ends it all the same.
TEST_F(CollectTest, CopyToTheTagEndKeepsPairsWhole) {
    struct Case {
        std::string page;
        int stop;
        int codePage;
        std::string copied;
    } cases[] = {
        {"abc>def", '>', 0, "abc"},
        {"no stop", '>', 0, "no stop"},
        {">", '>', 0, ""},
        {"\x83>x>y", '>', 932, "\x83"},  // 0x3E ends no pair: 0x83 stands alone
        {"\x83>x>y", '>', 0, "\x83"},
        {"ab\x81", '>', 932, "ab\x81"},  // a lead byte at the end
    };
    for (const Case& c : cases) {
        if (!UseAnsiCodePage(c.codePage)) continue;
        const std::string path = dir / "in";
        WriteFile(path, c.page);
        ByteReader in;
        FailureLines failures;
        ByteWriter out(failures);
        ASSERT_EQ(in.Open(path.c_str()), 0);
        ASSERT_EQ(out.Open((dir / "out").c_str()), 0);
        const LeadBytes lead = SystemLeadBytes();
        TakeUntilTagEnd(in, BodyTagEnd(lead), out);
        const int next = in.Peek();
        out.Close();
        in.Close();
        EXPECT_EQ(ReadFile(dir / "out"), c.copied) << c.page;
        EXPECT_EQ(next, c.copied.size() < c.page.size() ? c.stop : -1) << c.page;
    }
}

// The text of raw-text elements is no markup: no link and no image is taken from it,
// such as a hit counter written by a script or a tracking pixel in <noscript>.
TEST_F(CollectTest, RawTextIsSkipped) {
    struct Case {
        std::string page;
        Values links, images;
    } cases[] = {
        {"<script>document.write('<img src=\"count.gif\">')</script><img src=a.gif>", {}, {"a.gif"}},
        {"<noscript><img src=\"pixel.gif\"></noscript><img src=a.gif>", {}, {"a.gif"}},
        {"<SCRIPT type=x>\"<a href=x>\"</SCRIPT ><a href=y >", {"y"}, {}},
        {"<style>/* <a href=x> */</style><a href=y >", {"y"}, {}},
        {"<title><a href=x></title\n><a href=y >", {"y"}, {}},
        {"<textarea><img src=x></TextArea><img src=y>", {}, {"y"}},
        {"<xmp><a href=x></xmp><noembed><a href=x></noembed><noframes><a href=x></noframes><a href=y >",
         {"y"}, {}},
        {"<iframe src=f.html><img src=x></iframe><img src=y>", {}, {"y"}},
        {"<template><img src=x></template><img src=y>", {}, {"y"}},
        {"<plaintext><img src=x></plaintext><img src=y>", {}, {}},
        {"<script>never closed <img src=x>", {}, {}},
        // Only the whole name counts, for the start tag and the end tag.
        {"<scripts><img src=a><i><img src=b><iframes><img src=c>", {}, {"a", "b", "c"}},
        {"<script></scripts><img src=x></script\t><img src=y>", {}, {"y"}},
        {"<script/><img src=x></script/><img src=y>", {}, {"y"}},
        // Start and end tags end at a ">" outside quoted values.
        {"<script src=\"a>b\"><img src=x></script><img src=y>", {}, {"y"}},
        {"<script></script title='a><img src=x>'><img src=y>", {}, {"y"}},
        // Inside raw text not even a comment opens.
        {"<script><!--</script><img src=y>-->", {}, {"y"}},
        {"<!-- <script> --><img src=y>", {}, {"y"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Links(c.page), c.links) << c.page;
        EXPECT_EQ(Images(c.page), c.images) << c.page;
    }
}

TEST_F(CollectTest, MissingPage) {
    StdoutCapture out;
    EXPECT_EQ(CollectLinks((dir / "none.html").c_str(), links), -1);
    EXPECT_EQ(CollectImages((dir / "none.html").c_str(), images), -1);
    EXPECT_EQ(Number(ProbeBodyOnload((dir / "none.html").c_str())), -1);
}

TEST_F(CollectTest, OnloadProbe) {
    struct Case {
        std::string page;
        int answer;
    } cases[] = {
        {R"x(<BODY bgcolor=white onLoad="init()">)x", 123},
        {"<bodyonload=x>", 0},  // no body tag: its name is BODYONLOAD=X
        {R"(<body class="onloader">)", 0},  // a quoted value holds no attribute
        {R"(<body title="x onload=y">)", 0},
        {"<body>", 0},
        {"<body on load>", 0},
        {"<!-- <body onload=x> -->", 0},
        {"<frameset onload=x>", 0},
        {"<body>\n<body onload=x>", 123},
        {"<body a>onload", 0},
        {"<body\r\n\tonload>", 123},
        {"<body \x1aonload>", 0},  // Ctrl-Z is no blank: a byte of the name
        {"<body\x1a onload>", 0},  // ... and of the tag's name
        {"<body onload", 123},
        {"<body onloa", 0},
        {"", 0},
        {"<bo", 0},
        {"<bodyx onload=y>", 0},
        {"<body-wrapper onload=y>", 0},
        {"<<body onload>", 123},
    };
    for (const Case& c : cases) EXPECT_EQ(Number(ProbeBodyOnload(Page(c.page).c_str())), c.answer) << c.page;
}

// The probe reads no body tag inside raw text, and ends a body tag at its first ">"
// outside quoted values, as the rewrites do.
TEST_F(CollectTest, OnloadProbeReadsWhatTheBrowserReads) {
    struct Case {
        std::string page;
        int answer;
    } cases[] = {
        {"<script>x = '<body onload=\"go()\">';</script><body>", 0},
        {"<title><body onload=x></title>", 0},
        {"<noframes><body onload=x></noframes>", 0},
        {"<template><body onload=x></template><body>", 0},
        {"<script><!--</script><body onload=x>", 123},
        {"<body title=\"a>b\" onload=x>", 123},
        {"<body title = 'a>b'>onload", 0},
        {"<body title=\"a>b>onload", 0},  // a quote that never closes: the tag never ends
        {"<body title=a\"b>onload\">", 0},  // nor one that does not follow "="
        {std::string("<body title=\"").append(9000, '>').append("\" onload=x>"), 123},
        {std::string("<body title=\"").append(9000, '>').append("onload"), 0},
        // Values that run on past the block read ahead: the closing quote is looked
        // for in the rest of the page.
        {std::string("<body title='").append(70000, '>').append("' onload=x>"), 123},
        {std::string("<body title=\"").append(70000, '>').append("\"").append(300, 'x').append(" onload>"), 123},
        {std::string("<body title=\"").append(70000, '>').append(" onload='x'>"), 0},
        {std::string("<body title=\"").append(70000, '>').append("onload").append(70000, '\''), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Number(ProbeBodyOnload(Page(c.page).c_str())), c.answer) << c.page;
}

// A tag's name runs to a blank, "/" or ">": a "<" inside it opens nothing. A quoted
// value that never closes runs to the end of the page: nothing after its "<" counts,
// no onload, link or image. In either code page, and on the probe's pass as well.
TEST_F(CollectTest, TagNamesAndQuotesThatNeverClose) {
    struct Case {
        std::string page;
        int answer;
        Values links, images;
    } cases[] = {
        {"<title<body onload=x>", 0, {}, {}},
        {"<script<body onload=x><a href=n.html >", 0, {"n.html"}, {}},
        {"<noscript<body onload=x><img src=a.gif>", 0, {}, {"a.gif"}},
        {"<TITLE<body class=a onload=x>", 0, {}, {}},
        {"<title<a href=n.html ><p<img src=a.gif>", 0, {}, {}},
        {"</p<a href=n.html ><body onload=x>", 123, {}, {}},
        {"<script =\"></script><body onload=x><a href=n.html >", 123, {"n.html"}, {}},  // "=\"" is a name
        {"<body title=\"x></body><body onload=x><a href=n.html ><img src=a.gif>", 0, {}, {}},
        {"<a href=n.html ><SCRIPT src=\"a>b\xB5><!--</Script ><body onload=x><a href=m.html >", 0, {"n.html"}, {}},
        {"<img src=a.gif><script></script x='><img src=b.gif><body onload=x>", 0, {}, {"a.gif"}},
        // Controls.
        {"<title>t</title><body onload=x><a href=n.html >", 123, {"n.html"}, {}},
        {"<script src=\"a.js\"></script><body onload=x><img src=a.gif>", 123, {}, {"a.gif"}},
        {"<body title=\"a>b\" onload=x><a href=n.html ><img src=a.gif>", 123, {"n.html"}, {"a.gif"}},
    };
    for (const int codePage : {0, 932}) {
        if (!UseAnsiCodePage(codePage)) continue;
        for (const Case& c : cases) {
            EXPECT_EQ(Number(ProbeBodyOnload(Page(c.page).c_str())), c.answer) << codePage << " " << c.page;
            EXPECT_EQ(Links(c.page), c.links) << codePage << " " << c.page;
            EXPECT_EQ(Images(c.page), c.images) << codePage << " " << c.page;
            const std::string page = Page(c.page);
            int read = -1;
            EXPECT_EQ(Number(ProbeBodyOnloadReadingLinks(streams.rdFile, page.c_str(), &encoding, links, &read)),
                      c.answer)
                << codePage << " " << c.page;
            if (read >= 0) {
                EXPECT_EQ(Values(links, links + read), c.links) << codePage << " " << c.page;
            }
        }
    }
}

TEST_F(CollectTest, OnloadProbeWithDoubleBytes) {
    if (!UseAnsiCodePage(932)) GTEST_SKIP() << "needs code page 932";
    // The tag ends where the rewrites end it: at a ">" after a whole character, even
    // one whose trail byte 0xFA has a lead-byte value, and at a ">" after a lead byte,
    // which ends no pair.
    EXPECT_EQ(Number(ProbeBodyOnload(Page("<body title=\x93\xfa> onload").c_str())), 0);
    EXPECT_EQ(Number(ProbeBodyOnload(Page("<body title=\x83> onload>").c_str())), 0);
    // A "<" after a lead byte starts a tag all the same.
    EXPECT_EQ(Number(ProbeBodyOnload(Page("\x81<body onload>").c_str())), 123);
}

// The add tool's probe reads the links on its own pass: it answers as the probe alone,
// and the links it tells are those the collector reads. A quoted value of any tag is
// text, as a browser reads it: a "<" inside it opens no tag and no comment.
TEST_F(CollectTest, TheProbeReadsTheLinksOnItsPass) {
    struct Case {
        std::string page;
        int answer;
        Values links;
    } cases[] = {
        {"<a href=p2.html> <body bgcolor=white>", 0, {"p2.html"}},
        {"<body onload=x><a href=p2.html>", 123, {"p2.html"}},
        {"<!-- <a href=x> --> <script><a href=y></script> <a href=z >", 0, {"z"}},
        {"<body title=\"<a href=x.html>\"><a href=y.html>", 0, {"y.html"}},
        {"<body title='<!--'> <a href=p2.html> --> <a href=p3.html>", 0, {"p2.html", "p3.html"}},
        {"<body title='a>b' <a href=p2.html>", 0, {}},  // one body tag
        {"<a href=\"<body onload=x>\" > <body>", 0, {"<body onload=x>"}},
        {"<a title=\"<!--\" href=p2.html> <body onload=x> --> <a href=p3.html>", 123, {"p2.html", "p3.html"}},
        {"<a href=x <body onload=y>", 0, {"x"}},  // one link tag
        {"<a href='<script>' > <body onload=x> </script>", 123, {"<script>"}},
        {"<a title=\"next >\" href=\"p2.html\">", 0, {"p2.html"}},
        // A name inside another attribute's quoted value is the value's text.
        {"<a title=\"x href=o.html\" href=\"n.html\">", 0, {"n.html"}},
        {"<a title='href=o.html' href=n.html>", 0, {"n.html"}},
        {"<p title=\"use <body onload=init()> to start\"><body>", 0, {}},
        {"<a href=p2.html title=\"never closed> <body onload=x>", 0, {}},
    };
    for (const Case& c : cases) {
        const std::string page = Page(c.page);
        int read = -1;
        EXPECT_EQ(Number(ProbeBodyOnloadReadingLinks(streams.rdFile, page.c_str(), &encoding, links, &read)),
                  c.answer)
            << c.page;
        const Values along(links, links + std::max(read, 0));
        const int n = CollectLinks(page.c_str(), links);
        EXPECT_EQ(Values(links, links + std::max(n, 0)), c.links) << c.page;
        if (read >= 0) {
            EXPECT_EQ(along, c.links) << c.page;
        }
    }
}

}  // namespace

// The link collector and the reading of what link tags say (LinkFacts) take a tag's
// href through the one attribute reader: where both read a tag, they read the same value, in either code
// page, a quoted value whole and opaque.
TEST_F(CollectTest, EveryReadingOfATagAgrees) {
    const std::string pages[] = {
        "<a rel=next href=\"a\x83\"b.html\">",
        "<a rel=next title=\"href=o.html\" href=\"n.html\">",
        "<A HREF='n.html' REL=\"next\">",
        "<a rel=\"next\" href=n\x95\\.html>",
        "<a href=\"x rel=next\" rel=next>",
    };
    for (const int codePage : {0, 932}) {
        if (!UseAnsiCodePage(codePage)) continue;
        for (const std::string& page : pages) {
            const std::string path = Page(page);
            int read = -1;
            LinkFacts facts;
            ProbeBodyOnloadReadingLinks(streams.rdFile, path.c_str(), &encoding, links, &read, &facts);
            ASSERT_EQ(read, 1) << codePage << " " << page;
            ASSERT_EQ(facts.relNext.size(), 1u) << codePage << " " << page;
            EXPECT_EQ(facts.relNext[0], links[0]) << codePage << " " << page;
        }
    }
}

// A link tag is read once where the block read ahead holds it whole, and on through the
// reader where it reaches past the block: both readings give the same links, labels and
// rel="next", wherever the block ends inside the tags.
TEST_F(CollectTest, ALinkTagReadsTheSameAcrossTheBlockEnd) {
    const std::string links =
        "<a rel=next title=\"Next page\" href=\"p2.html\"><img src=t.gif alt=\"next\"></a>"
        " <a href=p3.html title='x href=o.html'>3</a> <A HREF=p4.html>Next</A>";
    struct Reading {
        Values links;
        std::vector<LinkLabel> labels;
        std::vector<std::string> relNext;
        bool operator==(const Reading&) const = default;
    };
    auto read = [&](const std::string& page) {
        const std::string path = Page(page);
        int count = -1;
        LinkFacts facts;
        ProbeBodyOnloadReadingLinks(streams.rdFile, path.c_str(), &encoding, this->links, &count, &facts);
        Reading reading{Values(this->links, this->links + std::max(count, 0)), {}, facts.relNext};
        for (int row = 0; row < count; ++row) reading.labels.push_back(facts.LabelOfRow(row));
        return reading;
    };
    const Reading inBlock = read(links);
    ASSERT_EQ(inBlock.links, (Values{"p2.html", "p3.html", "p4.html"}));
    ASSERT_EQ(inBlock.relNext, std::vector<std::string>{"p2.html"});
    for (int pad = kStreamBuffer - static_cast<int>(links.size()) - 2; pad <= kStreamBuffer; ++pad)
        EXPECT_TRUE(read(std::string(static_cast<std::size_t>(pad), 'x') + links) == inBlock) << pad;
}
