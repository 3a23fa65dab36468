#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "files.h"
#include "removal.h"
#include "scripted_ui.h"
#include "fault_plan.h"
#include "tag_pages.h"
#include "test_system.h"

namespace {

const std::string kBlock =
    "<!-- Tovarine insert -->\r\n<script language=\"Javascript\">\r\n<!-- \r\n"
    "function preloadNext()  {\r\n  nextImg1= new Image;  nextImg1.src=\"sub/a.gif\";\r\n"
    "}\r\n// --></script>\r\n\r\n";
const std::string kAttr = " onLoad=\"preloadNext()\"";

class RemovalTest : public ::testing::Test {
protected:
    FlushesSkipped flushesSkipped;  // what is written is checked, not that it reached the disk
    void SetUp() override {
        ScriptedUi::Install();
        names = std::make_unique<TempNames>("deltov%d.tmp");
    }
    RemoveResult RemovePreload(const char* page) { return ::RemovePreload(streams, *names, page); }
    PreloadProbe ProbeInstalledPreload(const char* page) {
        PageEncoding encoding;
        return ::ProbeInstalledPreload(streams.rdFile, page, &encoding);
    }
    void TearDown() override { UseAnsiCodePage(0); }

    std::string Page(const std::string& text) {
        WriteFile(dir / "page.html", text);
        return dir / "page.html";
    }
    // Removes; a page that comes out as it was must be reported so.
    std::string Remove(const std::string& text) {
        const std::string page = Page(text);
        const RemoveResult result = RemovePreload(page.c_str());
        const std::string written = ReadFile(page);
        EXPECT_EQ(result, written == text ? RemoveResult::Unchanged : RemoveResult::Rewritten) << text;
        EXPECT_FALSE(FileExists(dir / "deltov0.tmp"));
        return written;
    }
    ScratchDir dir;
    RunStreams streams;
    std::unique_ptr<TempNames> names;
};

TEST_F(RemovalTest, ProbeAnswers) {
    struct Case {
        std::string page;
        int answer;
    } cases[] = {
        {"<html>\r\n" + kBlock + "<body" + kAttr + ">", 123},
        {"<body onload=init()>", 1},
        {"<body onload=x>" + kBlock, 1},  // the marker comes after the tag
        {"<body>", 0},
        {"<body on load>", 0},
        {"<!-- <body onload=x> -->", 0},
        {"<bodyonload=x>", 1},
        {"<body class='onloader'>", 1},
        {kBlock + "<bodyonload=x>", 123},
        {kBlock + "<body>", 0},  // a whole block, but no onload: nothing to remove
        {"<body>\n<body onload=x>", 1},
        {"<body a>onload", 0},
        {"<body onload", 1},
        {"<body onloa", 0},
        {"<!--Tovarine--><body onload=x>", 1},
        {"<!-- tovarine --><body onload=x>", 1},
        {"<!-- Tov--><body onload=x>", 123},
        {"<!-- To--><body onload=x>", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Number(ProbeInstalledPreload(Page(c.page).c_str())), c.answer) << c.page;
    StdoutCapture quiet;
    EXPECT_EQ(Number(ProbeInstalledPreload((dir / "none.html").c_str())), -1);
}

// After a preload block every body tag's first onload is ours and goes.
TEST_F(RemovalTest, OnloadAttributesAfterABlock) {
    struct Case {
        std::string page, out;
    } cases[] = {
        {"<body onLoad=x text=black>", "<body text=black>"},
        {"<BODY bgcolor=white onload=init()>", "<BODY bgcolor=white>"},
        {"<body>", "<body>"},
        {"<body bgcolor=white>", "<body bgcolor=white>"},
        {"<body\tonload=x>", "<body>"},
        {"<body\r\nonload=x>", "<body\r>"},
        {"<body onload='a(); b()'>", "<body>"},
        {"<body onload=x onload=y>", "<body onload=y>"},
        {"<body title='a>b' onload=x>", "<body title='a>b'>"},
        {"<bodyx onload=y>", "<bodyx>"},
        {"<body onload=x", "<body>"},
        {"<body onloadx=1 a=2>", "<body a=2>"},
        // An onload inside a quoted value is the value's text: the next one outside
        // quotes goes, if any.
        {"<body title='x onload=y'>", "<body title='x onload=y'>"},
        {"<body title=\"x onload=y\">", "<body title=\"x onload=y\">"},
        {"<body title='x onload=y' onload=z>", "<body title='x onload=y'>"},
        {"<body alt = ' onload' onLoad=\"preloadNext()\" class=a>", "<body alt = ' onload' class=a>"},
        {"<body title='a' onload='x onload=y'>", "<body title='a'>"},
        {"<body title=x' onload=y'>", "<body title=x'>"},  // a quote that begins no value
        // One that never closes runs to the end of the page: no tag, nothing goes.
        {"<body title='x onload=y>", "<body title='x onload=y>"},
        // The add tool's own attribute at the tag's end goes, also where its quotes
        // close a quote of the page that closed nowhere; the same words inside a value
        // of the page stay.
        {"<body title=\"a onLoad=\"preloadNext()\">b>", "<body title=\"a>b>"},
        {"<body title='x onload=preloadNext() y'>", "<body title='x onload=preloadNext() y'>"},
        {"<body title='x onLoad=\"preloadNext()\"'>", "<body title='x onLoad=\"preloadNext()\"'>"},
        {"<bodyonload=x>", "<bodyonload=x>"},
        {"<body onload=a>b>", "<body>b>"},
        {"<body" + kAttr + ">", "<body>"},
        {"<b> <BR> <Base href=x> </body>", "<b> <BR> <Base href=x> </body>"},
        {"<bo", "<bo"},
        {"<body", "<body"},
        {"<body a", "<body a"},
    };
    for (const Case& c : cases) EXPECT_EQ(Remove(kBlock + c.page), c.out) << c.page;
}

// Without a block or applet of ours earlier in the page, an onload goes only when
// its value is the add tool's; a page's own handler stays byte for byte.
TEST_F(RemovalTest, OwnOnloadHandlersStay) {
    struct Case {
        std::string page, out;
    } cases[] = {
        {"<body onload=\"init()\">", "<body onload=\"init()\">"},
        {"<BODY bgcolor=white onload=init()>", "<BODY bgcolor=white onload=init()>"},
        {"<body class=\"onload\">", "<body class=\"onload\">"},
        {"<body onLoad=\"preloadNext()\">", "<body>"},
        {"<body onload='preloadNext()'>", "<body>"},
        {"<body onload=preloadNext()>", "<body>"},
        {"<body ONLOAD=PRELOADNEXT() text=black>", "<body text=black>"},
        {"<body\tonload=\"preloadnext()\"\ttext=black>", "<body\ttext=black>"},
        {"<body onload=preloadNext()", "<body>"},
        {"<body onload=\"preloadNext()\"x>", "<bodyx>"},
        // Near misses: not the add tool's value.
        {"<body onload=\"preloadNext()'>", "<body onload=\"preloadNext()'>"},
        {"<body onload=\"preloadNext();\">", "<body onload=\"preloadNext();\">"},
        {"<body onload=\"preloadNext() \">", "<body onload=\"preloadNext() \">"},
        {"<body onload=preloadNext()x>", "<body onload=preloadNext()x>"},
        {"<body onload = \"preloadNext()\">", "<body onload = \"preloadNext()\">"},
        {"<body onloadx=\"preloadNext()\">", "<body onloadx=\"preloadNext()\">"},
        {"<body onload=\"preloadNext()", "<body onload=\"preloadNext()"},
        {"<body onload=\"preloadNext(", "<body onload=\"preloadNext("},
        {"<body onload", "<body onload"},
        // The page's own handler stays; the add tool's later in the tag goes.
        {"<body onload=\"init()\" onLoad=\"preloadNext()\">", "<body onload=\"init()\">"},
        {"<body onload=init()>\r\n<body onload=preloadNext()>", "<body onload=init()>\r\n<body>"},
        // A block or an applet of ours earlier in the page makes any onload ours.
        {kBlock + "<body onload=\"init()\">", "<body>"},
        {"<body onload=\"init()\">" + kBlock + "<body onload=\"go()\">",
         "<body onload=\"init()\"><body>"},
        {"<applet code=\"Tov.class\"></applet><body onload=init()>", "<body>"},
        {"<applet code=\"Toy.class\"></applet><body onload=init()>",
         "<applet code=\"Toy.class\"></applet><body onload=init()>"},
        {"<!-- Tovarine never closed <body onload=x>", "<!-- Tovarine never closed <body onload=x>"},
        {"<!--Tovarine--><body onload=x>", "<!--Tovarine--><body onload=x>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Remove(c.page), c.out) << c.page;
}

// A value in quotes goes through its closing quote, blanks and ">" inside it
// included. When that never comes, the tag runs to the end of the page: it is no
// body tag, and nothing of it goes.
TEST_F(RemovalTest, QuotedValuesGoWhole) {
    struct Case {
        std::string page, out;
    } cases[] = {
        {"<body onload=\"startSlideshow(); trackVisit()\" class=\"x\">", "<body class=\"x\">"},
        {"<body bgcolor=white onload=\"if (x>1) go()\">", "<body bgcolor=white>"},
        {"<body onload='a(\"b c\")' text=black>", "<body text=black>"},
        {"<body onload=\"a\r\nb\">x", "<body>x"},
        {"<body onload=\"a\"b c>", "<bodyb c>"},
        {"<body onloadx=\"a b\" c>", "<body c>"},
        {"<body onload=a\"b c\">", "<body c\">"},
        {"<body onload=\"\">", "<body>"},
        // The closing quote never comes.
        {"<body onload=\"a b>text", "<body onload=\"a b>text"},
        {"<body onload=\"a>b c", "<body onload=\"a>b c"},
        {"<body onload='a", "<body onload='a"},
        {"<body onload=\"preloadNext() x>y", "<body onload=\"preloadNext() x>y"},
    };
    for (const Case& c : cases) EXPECT_EQ(Remove(kBlock + c.page), c.out) << c.page;
}

// Raw text is copied as it stands, but our blocks, applets and onload="preloadNext()"
// go from there too: older conversions put them there.
TEST_F(RemovalTest, RawText) {
    struct Case {
        std::string page, out;
    } cases[] = {
        {"<script>" + kBlock + "<body" + kAttr + "></script>", "<script><body></script>"},
        {"<NOFRAMES>\r\n" + kBlock + "<BODY" + kAttr + ">\r\n</NOFRAMES>", "<NOFRAMES><BODY>\r\n</NOFRAMES>"},
        {"<title><applet code=\"Tov\"></applet></title>", "<title></title>"},
        {"<plaintext><body onload=preloadNext()>", "<plaintext><body>"},
        // Any other onload there is the author's, also after a block of ours.
        {"<script>w('<body onload=\"init()\">')</script>", "<script>w('<body onload=\"init()\">')</script>"},
        {kBlock + "<script>'<body onload=init()>'</script><body onload=x>", "<script>'<body onload=init()>'</script><body>"},
        // No comment opens in raw text: what it would hide is still read.
        {"<script><!-- x <body onload=preloadNext()> --></script>", "<script><!-- x <body> --></script>"},
        {"<script><!--</script><body onload=\"preloadNext()\">", "<script><!--</script><body>"},
        {"<script><!--Tovarine--><!-- To</script>", "<script><!--Tovarine--><!-- To</script>"},
        {"<style><!-- tov --></style>", "<style><!-- tov --></style>"},
        // A body tag there ends at its first ">" or before its first "<", quotes or
        // not: it never takes the end of the raw text, nor a block after it.
        {"<script><body=\"</script>\r\n" + kBlock + "<body" + kAttr + ">", "<script><body=\"</script><body>"},
        {"<TITLE><body='</TITLE>\r\n" + kBlock + "<BODY" + kAttr + ">", "<TITLE><body='</TITLE><BODY>"},
        {"<script><body a</script>\r\n" + kBlock + "<body" + kAttr + ">", "<script><body a</script><body>"},
        {"<title><body onload=preloadNext() a</title>", "<title><body a</title>"},
        {"<title><body title='a>b' onload=preloadNext()></title>", "<title><body title='a>b' onload=preloadNext()></title>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Remove(c.page), c.out) << c.page;
    // The probe finds them there as well.
    EXPECT_EQ(Number(ProbeInstalledPreload(Page("<title><body onload=preloadNext()></title>").c_str())), 1);
    EXPECT_EQ(Number(ProbeInstalledPreload(
                  Page("<noframes>" + kBlock + "<body" + kAttr + "></noframes>").c_str())),
              123);
}

// The onload removal ends the tag where the add tool does: at its first ">" outside
// quoted values.
TEST_F(RemovalTest, BodyTagEndsOutsideQuotedValues) {
    struct Case {
        std::string page, out;
    } cases[] = {
        {"<body title=\"a>b\"" + kAttr + ">", "<body title=\"a>b\">"},
        {"<body title=\"a>b\" onload=\"preloadNext()\" class='c>d'>x", "<body title=\"a>b\" class='c>d'>x"},
        {"<body title='a>b' onload=\"init()\">", "<body title='a>b' onload=\"init()\">"},
        {kBlock + "<body title='a>b' onload=init() alt='>'>", "<body title='a>b' alt='>'>"},
        {"<body onload=\"go('a>b')\" onLoad=\"preloadNext()\">", "<body onload=\"go('a>b')\">"},
    };
    for (const Case& c : cases) EXPECT_EQ(Remove(c.page), c.out) << c.page;
}

// A "<" inside a tag's name opens nothing, a quoted value of any tag is text, and one
// that never closes runs to the end of the page: there is no body tag there, so an onload of ours there
// stays and the page is no conversion, in either code page. The controls, as the add
// tool wrote them, come back.
TEST_F(RemovalTest, TagNamesAndQuotesThatNeverClose) {
    const std::string ours = " onload=preloadNext()>";
    // The tag pages, with our onload in the body tag that a browser does not read.
    std::vector<std::string> noBodyTag = {
        "<p title=\"use <body" + ours + " to start\">",  // the author's title
        "<img alt=\"see <body" + ours + " here\" src=\"x.gif\">",
    };
    // Where an older add tool read a body tag (raw text, custom elements), ours goes.
    std::vector<std::string> takenBack;
    for (const TagShape& shape : TagShapes()) {
        const std::string with = shape.page.substr(0, shape.page.size() - 1) + ours;
        if (shape.shape == Shape::None) noBodyTag.push_back(with);
        if (shape.shape == Shape::InRawTextOrCustom) takenBack.push_back(with);
    }
    struct Control {
        std::string before, tag;  // the page as it was: before + tag + ">"
    };
    std::vector<Control> controls;
    for (const std::string& page : PagesWithBodyTag()) {
        const std::string tag = LastBodyTag(page);
        controls.push_back({page.substr(0, page.size() - tag.size()), tag.substr(0, tag.size() - 1)});
    }
    for (const int codePage : {0, 932}) {
        if (!UseAnsiCodePage(codePage)) continue;
        for (const std::string& page : noBodyTag) {
            EXPECT_EQ(Number(ProbeInstalledPreload(Page(page).c_str())), 0) << codePage << " " << page;
            EXPECT_EQ(Remove(page), page) << codePage << " " << page;
        }
        for (const std::string& page : takenBack)
            EXPECT_EQ(Remove(page), page.substr(0, page.size() - ours.size()) + ">") << codePage << " " << page;
        for (const Control& c : controls) {
            const std::string added = c.before + "\r\n" + kBlock + c.tag + kAttr + ">";
            EXPECT_EQ(Number(ProbeInstalledPreload(Page(added).c_str())), 123) << codePage << " " << added;
            // The line break in front of the block goes, but in the page's first bytes.
            const std::string kept = c.before.empty() ? "\r\n" : "";
            EXPECT_EQ(Remove(added), c.before + kept + c.tag + ">") << codePage << " " << added;
        }
    }
}

// The add tool's line break in front of a block goes with it wherever it stands in the
// page: the writer keeps a full block's last bytes until the next one, so that the
// line break can be taken back though a block boundary falls in it or right after it.
// Before a second block the same rule holds; in front of the page's first two bytes,
// and after a CR LF, it stays.
TEST_F(RemovalTest, TheAddToolsLineBreakGoes) {
    for (const std::size_t before : {kStreamBuffer - 3, kStreamBuffer - 2, kStreamBuffer - 1, kStreamBuffer,
                                     kStreamBuffer + 1, 2 * kStreamBuffer - 2}) {
        const std::string text(before, 'x');
        EXPECT_EQ(Remove(text + "\r\n" + kBlock + "<body" + kAttr + ">"), text + "<body>") << before;
    }
    struct Case {
        std::string page, out;
    } cases[] = {
        {"<p>\n\r\n" + kBlock + "<body" + kAttr + ">", "<p>\n<body>"},
        {"\r\r\n" + kBlock + "<body" + kAttr + ">\r\n", "\r\r\n<body>\r\n"},
        {"ab\r\n" + kBlock + "<body" + kAttr + "><p>\r\n" + kBlock + "<body" + kAttr + ">", "ab<body><p><body>"},
        {"<p>\r\n\r\n" + kBlock + "<body" + kAttr + ">", "<p>\r\n\r\n<body>"},
        {"a\r\n" + kBlock + "<body" + kAttr + ">", "a\r\n<body>"},
        {"\r\n" + kBlock + "<body" + kAttr + ">", "\r\n<body>"},
        // A line break that is not right in front of the block is the page's.
        {"<p>\r\n " + kBlock + "<body" + kAttr + ">", "<p>\r\n <body>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Remove(c.page), c.out) << c.page;
}

TEST_F(RemovalTest, CommentsAndBlocks) {
    struct Case {
        std::string page, out;
    } cases[] = {
        {"<!DOCTYPE html><!-x<!---->", "<!DOCTYPE html><!-x<!---->"},
        {"<!--Tovarine insert -->", "<!--Tovarine insert -->"},
        {"<!-- tovarine insert -->", "<!-- tovarine insert -->"},
        {"<!-- <body onload=x> --><p>", "<!-- <body onload=x> --><p>"},
        {"<", "<"},
        {"<!", "<!"},
        {"<!--", "<!--"},
        {"<!-- open", "<!-- open"},
        {"<!--a", "<!--a"},
        {"x\r\n" + kBlock + "<body" + kAttr + ">y", "x\r\n<body>y"},
        {kBlock + "<body" + kAttr + ">" + kBlock + "<BODY" + kAttr + ">", "<body><BODY>"},
        {"<!-- Tovarine --><script> \r\n<body>", " \r\n<body>"},
        {"<!-- Tovarine --><script language=x></script>", ""},
        {"<!-- Tovarine --></script>\r\r\n\n\nx", "\n\nx"},
        {"<!-- Tovarine --></scripT>\n\n\n", "\n"},
        // A block that never closes is copied as it stands.
        {"a<!-- Tovarine insert --> no end", "a<!-- Tovarine insert --> no end"},
        {"<!-- Tov", "<!-- Tov"},
    };
    for (const Case& c : cases) EXPECT_EQ(Remove(c.page), c.out) << c.page;
}

TEST_F(RemovalTest, AppletElements) {
    struct Case {
        std::string page, out;
    } cases[] = {
        {"a<applet code=\"TOVx.class\"><param name=p><!-- x --></Applet>\r\nb", "ab"},
        {"a<APPLET CODE='tov'>x</APPLET>\n\nb", "a\nb"},
        {"<APPLET  CODE=\"Tov\"></APPLET>", "<APPLET  CODE=\"Tov\"></APPLET>"},
        {"<APPLET NAME=x CODE=\"Tov\"></APPLET>", "<APPLET NAME=x CODE=\"Tov\"></APPLET>"},
        {"<APPLET CODE = \"Tov\"></APPLET>", "<APPLET CODE = \"Tov\"></APPLET>"},
        {"<APPLET CODE=Tov></APPLET>", "<APPLET CODE=Tov></APPLET>"},
        {"<applet code=\"Toy\">", "<applet code=\"Toy\">"},
        {"<A HREF=x>", "<A HREF=x>"},
        {"<APP>", "<APP>"},
        {"<a", "<a"},
        // An element that never closes is copied as it stands.
        {"x<applet code=\"Tov\"><body onload=y>", "x<applet code=\"Tov\"><body onload=y>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Remove(c.page), c.out) << c.page;
}

TEST_F(RemovalTest, DoubleByteText) {
    UseAnsiCodePage(932);
    struct Case {
        std::string page, out;
    } cases[] = {
        // The trail byte 0xFA has a lead-byte value; the add tool's attribute still goes.
        {"<body title=\x93\xfa" + kAttr + ">", "<body title=\x93\xfa>"},
        {"<body title=\x93\xfa>\x93\xfa", "<body title=\x93\xfa>\x93\xfa"},
        // No byte below 0x40 ends a pair: after a lead byte, "<" opens a tag, "-->"
        // ends a comment, a blank ends a value and a quote closes one.
        {"\x81<body onload=x>", "\x81<body onload=x>"},
        {kBlock + "\x81<body onload=x>", "\x81<body>"},
        {kBlock + "<!-- \x81--><body onload=x> -->", "<!-- \x81--><body> -->"},
        {kBlock + "<body onload=\x81 x>", "<body x>"},
        {kBlock + "<body onload=\"a \x81\" b\" c>", "<body b\" c>"},
        {kBlock + "<body onload=\"a \x81\x40\" c>", "<body c>"},
        {"<body title=\x93\xfa onload=\"init()\">", "<body title=\x93\xfa onload=\"init()\">"},
    };
    for (const Case& c : cases) EXPECT_EQ(Remove(c.page), c.out) << c.page;
}

TEST_F(RemovalTest, FailuresKeepThePage) {
    const std::string page = Page("<body onload=x>");
    StdoutCapture quiet;
    FaultPlan plan;
    plan.Fail(SysCall::Copy, 1);
    EXPECT_EQ(RemovePreload(page.c_str()), RemoveResult::CannotCopy);
    // The copy is opened once to flush it to disk, then for reading; then the page.
    // The copy not made gave its number back.
    plan.Fail(SysCall::Open, 2);
    EXPECT_EQ(RemovePreload(page.c_str()), RemoveResult::CannotReadCopy);
    EXPECT_EQ(ReadFile(dir / "deltov0.tmp"), "<body onload=x>");
    plan.Fail(SysCall::Open, 3);  // as for a read-only page: it was not emptied
    EXPECT_EQ(RemovePreload(page.c_str()), RemoveResult::CannotWrite);
    EXPECT_FALSE(FileExists(dir / "deltov1.tmp"));  // the copy is of no use: gone at once
    plan.Fail(SysCall::Write, 1);
    EXPECT_EQ(RemovePreload(page.c_str()), RemoveResult::WriteFailed);
    EXPECT_EQ(ReadFile(page), "<body onload=x>");
    EXPECT_FALSE(FileExists(dir / "deltov1.tmp"));  // put back, the copy deleted: its number back
    EXPECT_EQ(RemovePreload(page.c_str()), RemoveResult::Unchanged);  // through deltov1.tmp, deleted
    EXPECT_FALSE(FileExists(dir / "deltov1.tmp"));
    EXPECT_EQ(RemovePreload((std::string(255, 'd') + "/x.html").c_str()), RemoveResult::CannotCopy);
}

}  // namespace
