#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files.h"
#include "fixtures.h"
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

// The probe reads the page as the removal does: it finds something only where the
// removal takes something out, so that a page with nothing of ours is "already
// removed" and never rewritten.
TEST_F(RemovalTest, ProbeAnswers) {
    struct Case {
        std::string page;
        int answer;
    } cases[] = {
        {"<html>\r\n" + kBlock + "<body" + kAttr + ">", 123},
        {kBlock + "<body>\n<body onload=preloadNext()>", 123},
        {"<body onload=x>" + kBlock, 123},  // a block of ours, wherever it stands
        {kBlock + "<body>", 123},           // a block without our onload goes all the same
        {"<applet code=\"Tovarine.class\"></applet>", 123},
        {"<noframes>" + kBlock + "<body" + kAttr + "></noframes>", 123},
        // Nothing of ours: the author's onload, comments like our marker, our marks as
        // text, our call with no block of ours before it.
        {"<body onload=init()>", 0},
        {"<body onload=preloadNext()>", 0},
        {"<body onload=\"preloadNext(); startShow()\">", 0},
        {"<body>", 0},
        {"<body on load>", 0},
        {"<!-- <body onload=preloadNext()> -->", 0},
        {"<bodyonload=preloadNext()>", 0},
        {"<body class='onloader'>", 0},
        {"<!-- Tov--><body onload=x>", 0},
        {"<!-- Tovarine insert --><body onload=x>", 0},
        {"<!--Tovarine--><body onload=x>", 0},
        {"<applet code=\"Tov.class\"></applet><body onload=init()>", 0},
        {"<xmp>" + kBlock + "<body" + kAttr + "></xmp>", 0},
        {"<title><body onload=preloadNext()></title>", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Number(ProbeInstalledPreload(Page(c.page).c_str())), c.answer) << c.page;
    StdoutCapture quiet;
    EXPECT_EQ(Number(ProbeInstalledPreload((dir / "none.html").c_str())), -1);
}

// Our onload goes with the blank in front of it, wherever it stands in the tag; the
// rest of the tag stays as it was. The author's onload stays, after a block of ours too.
TEST_F(RemovalTest, OurOnloadInItsTag) {
    struct Case {
        std::string page, out;
    } cases[] = {
        {"<body onLoad=preloadNext() text=black>", "<body text=black>"},
        {"<BODY bgcolor=white onload=preloadNext()>", "<BODY bgcolor=white>"},
        {"<body>", "<body>"},
        {"<body bgcolor=white>", "<body bgcolor=white>"},
        {"<body\tonload=preloadNext()>", "<body>"},
        {"<body\r\nonload=preloadNext()>", "<body\r>"},
        {"<body onload=preloadNext() onload=y>", "<body onload=y>"},
        {"<body onload=x onload=preloadNext()>", "<body onload=x>"},
        {"<body title='a>b' onload=preloadNext()>", "<body title='a>b'>"},
        {"<bodyx onload=preloadNext()>", "<bodyx>"},
        {"<body onload=preloadNext()", "<body>"},
        {"<body onload=preloadNext()>b>", "<body>b>"},
        // An onload inside a quoted value is the value's text: the next one outside
        // quotes goes, if any.
        {"<body title='x onload=preloadNext()'>", "<body title='x onload=preloadNext()'>"},
        {"<body title='x onload=y' onload=preloadNext()>", "<body title='x onload=y'>"},
        {"<body alt = ' onload' onLoad=\"preloadNext()\" class=a>", "<body alt = ' onload' class=a>"},
        // One that never closes runs to the end of the page: no tag, nothing goes.
        {"<body title='x onload=preloadNext()>", "<body title='x onload=preloadNext()>"},
        // The add tool's own attribute at the tag's end goes, also where its quotes
        // close a quote of the page that closed nowhere; the same words inside a value
        // of the page stay.
        {"<body title=\"a onLoad=\"preloadNext()\">b>", "<body title=\"a>b>"},
        {"<body title='x onLoad=\"preloadNext()\"'>", "<body title='x onLoad=\"preloadNext()\"'>"},
        {"<body" + kAttr + ">", "<body>"},
        {"<b> <BR> <Base href=x> </body>", "<b> <BR> <Base href=x> </body>"},
        {"<bo", "<bo"},
        {"<body", "<body"},
        {"<body a", "<body a"},
        // The author's own, after a block of ours: byte for byte.
        {"<body onLoad=x text=black>", "<body onLoad=x text=black>"},
        {"<BODY bgcolor=white onload=init()>", "<BODY bgcolor=white onload=init()>"},
        {"<body onload='a(); b()'>", "<body onload='a(); b()'>"},
        {"<body onload=\"startSlideshow(); trackVisit()\" class=\"x\">",
         "<body onload=\"startSlideshow(); trackVisit()\" class=\"x\">"},
        {"<body bgcolor=white onload=\"if (x>1) go()\">", "<body bgcolor=white onload=\"if (x>1) go()\">"},
        {"<body onload=\"\">", "<body onload=\"\">"},
        {"<body onload=x", "<body onload=x"},
    };
    for (const Case& c : cases) EXPECT_EQ(Remove(kBlock + c.page), c.out) << c.page;
}

// After a block of ours, an onload goes only when it calls our function: our call
// alone takes the attribute away, our call among the author's statements goes from
// it and theirs stay; any other onload is the author's and stays byte for byte.
TEST_F(RemovalTest, OnlyOurCallGoes) {
    struct Case {
        std::string page, out;
    } cases[] = {
        {"<body onload=\"init()\">", "<body onload=\"init()\">"},
        {"<BODY bgcolor=white onload=init()>", "<BODY bgcolor=white onload=init()>"},
        {"<body class=\"onload\">", "<body class=\"onload\">"},
        {"<body onLoad=\"preloadNext()\">", "<body>"},
        {"<body onload='preloadNext()'>", "<body>"},
        {"<body onload=preloadNext()>", "<body>"},
        {"<body ONLOAD=preloadNext() text=black>", "<body text=black>"},
        {"<body\tonload=\"preloadNext()\"\ttext=black>", "<body\ttext=black>"},
        {"<body onload=\"preloadNext()\"x>", "<bodyx>"},
        // Our call among the author's statements.
        {"<body onLoad=\"preloadNext(); startShow()\">", "<body onLoad=\"startShow()\">"},
        {"<body onLoad=\"startShow(); preloadNext()\" class=a>", "<body onLoad=\"startShow()\" class=a>"},
        {"<body onload='a();preloadNext();b()'>", "<body onload='a();b()'>"},
        {"<body onload=preloadNext();go()>", "<body onload=go()>"},
        {"<body onload=\"preloadNext() ; go('a; b')\">", "<body onload=\"go('a; b')\">"},
        // Near misses: no call of ours (a script's names hold their case), or nothing
        // of the author's beside it.
        {"<body ONLOAD=PRELOADNEXT() text=black>", "<body ONLOAD=PRELOADNEXT() text=black>"},
        {"<body onload=\"PreloadNext()\">", "<body onload=\"PreloadNext()\">"},
        {"<body onload=\"preloadnext(); go()\">", "<body onload=\"preloadnext(); go()\">"},
        {"<body onload=\"preloadNextSlide()\">", "<body onload=\"preloadNextSlide()\">"},
        {"<body onload=\"preloadNext()'>", "<body onload=\"preloadNext()'>"},
        {"<body onload=\"preloadNext();\">", "<body onload=\"preloadNext();\">"},
        {"<body onload=\"preloadNext() \">", "<body onload=\"preloadNext() \">"},
        {"<body onload=preloadNext()x>", "<body onload=preloadNext()x>"},
        {"<body onload = \"preloadNext()\">", "<body onload = \"preloadNext()\">"},
        {"<body onloadx=\"preloadNext()\">", "<body onloadx=\"preloadNext()\">"},
        {"<body onload=\"preloadNext()", "<body onload=\"preloadNext()"},
        {"<body onload=\"preloadNext(", "<body onload=\"preloadNext("},
        {"<body onload", "<body onload"},
        {"<body onload=\"alert('preloadNext(); x'); go()\">", "<body onload=\"alert('preloadNext(); x'); go()\">"},
        {"<body onload=\"go(); a.preloadNext()\">", "<body onload=\"go(); a.preloadNext()\">"},
        {"<body onload=\"if (a) preloadNext(); go()\">", "<body onload=\"if (a) preloadNext(); go()\">"},
        {"<body onload=\"go(); mypreloadNext()\">", "<body onload=\"go(); mypreloadNext()\">"},
        {"<body onload=\"go(); preloadNext(1)\">", "<body onload=\"go(); preloadNext(1)\">"},
        {"<body onload=\"preloadNext() x>y", "<body onload=\"preloadNext() x>y"},
        {"<body onload=\"preloadNext(); " + std::string(70000, 'x') + "\">",
         "<body onload=\"preloadNext(); " + std::string(70000, 'x') + "\">"},
        {"<body onload=\"preloadNext(); " + std::string(60000, 'x') + "\">",
         "<body onload=\"" + std::string(60000, 'x') + "\">"},
        // The page's own handler stays; the add tool's later in the tag goes.
        {"<body onload=\"init()\" onLoad=\"preloadNext()\">", "<body onload=\"init()\">"},
        {"<body onload=init()>\r\n<body onload=preloadNext()>", "<body onload=init()>\r\n<body>"},
        // A block or applet of ours takes no onload of the author's with it.
        {kBlock + "<body onload=\"init()\">", "<body onload=\"init()\">"},
        {"<applet code=\"Tovarine.class\"></applet><body onload=init()>", "<body onload=init()>"},
        {"<!-- Tovarine never closed <body onload=x>", "<!-- Tovarine never closed <body onload=x>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Remove(kBlock + c.page), c.out) << c.page;
}

// Without a block of ours before it, a call of preloadNext is the author's (their own
// function, or one that is gone): the page stays byte for byte, and the probe finds
// nothing in it, in either code page.
TEST_F(RemovalTest, OurCallWithoutOurBlockStays) {
    const std::string pages[] = {
        "<script>function preloadNext() { showNext(); }</script><body onload=\"preloadNext()\">",
        "<body onLoad=\"preloadNext()\">",
        "<body onload=\"preloadNext(); init()\">",
        "<!-- Tovarine: my notes --><body onload=preloadNext()>",
        "<!-- Tovarine insert -->\r\n<script>var a;</script><body onLoad=\"preloadNext()\">",
        "<applet code=\"Tov.class\"></applet><body onLoad=\"preloadNext()\">",
        "<noscript><body onload=preloadNext()></noscript>",
        "<body title=\x93\xfa" + kAttr + ">",
    };
    for (const int codePage : {0, 932}) {
        if (!UseAnsiCodePage(codePage)) continue;
        for (const std::string& page : pages) {
            EXPECT_EQ(Number(ProbeInstalledPreload(Page(page).c_str())), 0) << codePage << " " << page;
            EXPECT_EQ(Remove(page), page) << codePage << " " << page;
        }
    }
}

// Scripts, styles, titles, textareas, xmp and plaintext are text: our marks there are
// the author's (a page that shows our block) and stay. Raw text that a browser
// without frames, plug-ins or scripts reads as markup is copied as it stands, but our
// blocks, applets and onload calls go from there: older conversions put them there.
TEST_F(RemovalTest, RawText) {
    struct Case {
        std::string page, out;
    } cases[] = {
        {"<xmp>" + kBlock + "<body" + kAttr + "></xmp>", "<xmp>" + kBlock + "<body" + kAttr + "></xmp>"},
        {"<textarea>" + kBlock + "<body" + kAttr + "></textarea>",
         "<textarea>" + kBlock + "<body" + kAttr + "></textarea>"},
        {"<title><applet code=\"Tovarine\"></applet></title>", "<title><applet code=\"Tovarine\"></applet></title>"},
        {"<plaintext><body onload=preloadNext()>", "<plaintext><body onload=preloadNext()>"},
        {"<script>w('<body onload=\"preloadNext()\">')</script>",
         "<script>w('<body onload=\"preloadNext()\">')</script>"},
        {"<script><!-- x <body onload=preloadNext()> --></script>",
         "<script><!-- x <body onload=preloadNext()> --></script>"},
        {"<style><!-- Tovarine insert --></style>", "<style><!-- Tovarine insert --></style>"},
        {"<NOFRAMES>\r\n" + kBlock + "<BODY" + kAttr + ">\r\n</NOFRAMES>", "<NOFRAMES><BODY>\r\n</NOFRAMES>"},
        {"<noembed><applet code=\"Tovarine\"></applet></noembed>", "<noembed></noembed>"},
        {kBlock + "<noscript><body onload=preloadNext()></noscript>", "<noscript><body></noscript>"},
        {"<noframes><body onload=\"init()\"></noframes>", "<noframes><body onload=\"init()\"></noframes>"},
        {"<noframes><!-- Tovarine insert --></noframes>", "<noframes><!-- Tovarine insert --></noframes>"},
        {"<noframes><!-- To</noframes>", "<noframes><!-- To</noframes>"},
        // A body tag there ends at its first ">" or before its first "<", quotes or
        // not: it never takes the end of the raw text, nor a block after it.
        {"<noframes><body=\"</noframes>\r\n" + kBlock + "<body" + kAttr + ">", "<noframes><body=\"</noframes><body>"},
        {"<noframes><body a</noframes>\r\n" + kBlock + "<body" + kAttr + ">", "<noframes><body a</noframes><body>"},
        {kBlock + "<noframes><body onload=preloadNext() a</noframes>", "<noframes><body a</noframes>"},
        {"<noframes><body title='a>b' onload=preloadNext()></noframes>",
         "<noframes><body title='a>b' onload=preloadNext()></noframes>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Remove(c.page), c.out) << c.page;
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
        {"<body title='a>b' onload=preloadNext() alt='>'>", "<body title='a>b' alt='>'>"},
        {"<body onload=\"go('a>b')\" onLoad=\"preloadNext()\">", "<body onload=\"go('a>b')\">"},
    };
    for (const Case& c : cases) EXPECT_EQ(Remove(kBlock + c.page), c.out) << c.page;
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
    // Where an older add tool read a body tag of a custom element, ours goes.
    std::vector<std::string> takenBack;
    for (const TagShape& shape : TagShapes()) {
        const std::string with = shape.page.substr(0, shape.page.size() - 1) + ours;
        if (shape.shape == Shape::None) noBodyTag.push_back(with);
        if (shape.shape == Shape::CustomElement) takenBack.push_back(with);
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
            EXPECT_EQ(Remove(kBlock + page), page.substr(0, page.size() - ours.size()) + ">")
                << codePage << " " << page;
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
        {"<!-- <body onload=x> --><p>", "<!-- <body onload=x> --><p>"},
        {"<", "<"},
        {"<!", "<!"},
        {"<!--", "<!--"},
        {"<!-- open", "<!-- open"},
        {"<!--a", "<!--a"},
        {"x\r\n" + kBlock + "<body" + kAttr + ">y", "x\r\n<body>y"},
        {kBlock + "<body" + kAttr + ">" + kBlock + "<BODY" + kAttr + ">", "<body><BODY>"},
        {"<p>a</p>\r\n" + kBlock + "<p>b</p>", "<p>a</p><p>b</p>"},
        // The block as an editor may have kept it: line breaks of LF alone, another
        // script start tag, an end tag in capitals with a blank.
        {"<!-- Tovarine insert -->\n<script language=\"Javascript\">\n<!-- \nfunction preloadNext()  {\n}\n"
         "// --></script>\n\n<body onLoad=\"preloadNext()\">",
         "<body>"},
        {"<!-- Tovarine insert --><SCRIPT type=\"text/javascript\">function preloadNext() {}</SCRIPT >\r\nx", "x"},
        {"<!-- Tovarine insert -->\r\n<script>function preloadNext() {}</script>\r\r\n\n\nx", "\n\nx"},
        {"<!-- Tovarine insert -->\r<script>function preloadNext() {}</scripT>\n\n\n", "\n"},
        // A block that never closes is copied as it stands.
        {"a<!-- Tovarine insert --> no end", "a<!-- Tovarine insert --> no end"},
        {"<!-- Tovarine insert -->\r\n<script>function preloadNext() {}",
         "<!-- Tovarine insert -->\r\n<script>function preloadNext() {}"},
        {"<!-- Tov", "<!-- Tov"},
        // In math a script is no raw text: an author's marker comment and a script of
        // theirs that never closes stand before our block, and only ours goes.
        {"<math><!-- Tovarine insert -->\r\n<script>f();\n<script head>\n" + kBlock + "<body" + kAttr + ">",
         "<math><!-- Tovarine insert -->\r\n<script>f();\n<script head>\n<body>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Remove(c.page), c.out) << c.page;
}

// Comments that begin like our marker, and our marker with what is not our script
// after it, are the author's: the page stays byte for byte, and the probe finds
// nothing in it, in either code page.
TEST_F(RemovalTest, MarkerLikeCommentsStay) {
    const std::string ourScript = "<script language=\"Javascript\">function preloadNext() {}</script>";
    const std::string pages[] = {
        "<!-- Tov--><body onload=init()>",
        "<!-- Tove Jansson fan page -->\n<style>p{color:red}</style>\n<script src=\"menu.js\"></script>",
        "<!-- Tovarine Lite: run delTovarineLite before editing -->\n<link rel=stylesheet href=d.css>"
        "<h1>Diary</h1><script src=\"stats.js\"></script>",
        "<p>a</p><!-- Tovarine Lite: next page below --><p>b</p><script>f()</script>",
        "<script>\n<!-- Tovah: hide from old browsers\nvar a=1;\n// --></script>",
        "<!-- Tovarine -->" + ourScript,
        "<!-- Tovarine insert -->",
        "<!-- Tovarine insert --><p>x</p>" + ourScript,
        "<!-- Tovarine insert -->\r\n\r\n" + ourScript,
        "<!-- Tovarine insert -->\r\n <script>function preloadNext() {}</script>",
        "<!-- Tovarine insert -->\r\n<script>f()</script><script>function preloadNext() {}</script>",
        "<!-- Tovarine insert -->\r\n<script>f();\nfunction preloadNext() {}</script>",
        "<!-- Tovarine insert -->\r\n<scripts>function preloadNext() {}</script>",
        "<!-- Tovarine insert -->\r\n<script>function preloadnext() {}</script>",
        "<!-- Tovarine insert -->\r\n<script>function preloadNext() {}</scriptx>",
        "<!-- Tovarine insert -->\r\n<script language=\"Javascript\">",
        "<!--Tovarine insert -->" + ourScript,
        "<!-- tovarine insert -->" + ourScript,
        "<!-- TOVARINE INSERT -->" + ourScript,
        "<!--  Tovarine insert -->" + ourScript,
        "<!-- Tovarine insert--> " + ourScript,
        "<!-- Tovarine inserted -->" + ourScript,
        "<!-- a note: <!-- Tovarine insert --> marks the block -->" + ourScript,
        "<script>var m = '<!-- Tovarine insert -->\\r\\n';</script>" + ourScript,
        "<script>document.write('<!-- Tovarine insert -->" + ourScript.substr(0, 33) + "')</script>",
        "<textarea><!-- Tovarine insert -->\r\n" + ourScript + "</textarea>",
        "<title><!-- Tovarine insert --></title>",
    };
    for (const int codePage : {0, 932}) {
        if (!UseAnsiCodePage(codePage)) continue;
        for (const std::string& page : pages) {
            EXPECT_EQ(Number(ProbeInstalledPreload(Page(page).c_str())), 0) << codePage << " " << page;
            EXPECT_EQ(Remove(page), page) << codePage << " " << page;
        }
    }
}

TEST_F(RemovalTest, AppletElements) {
    struct Case {
        std::string page, out;
    } cases[] = {
        {"a<applet code=\"TOVARINEx.class\"><param name=p><!-- x --></Applet>\r\nb", "ab"},
        {"a<APPLET CODE='tovarine'>x</APPLET>\n\nb", "a\nb"},
        {"a<applet code=\"Tovarine.Preload\"></applet>b", "ab"},
        // Only the marker word itself is ours: the author's applets stay.
        {"a<applet code=\"TOVx.class\"><param name=p></Applet>\r\nb",
         "a<applet code=\"TOVx.class\"><param name=p></Applet>\r\nb"},
        {"<applet code=\"Tovah.class\"></applet>", "<applet code=\"Tovah.class\"></applet>"},
        {"<applet code=\"Tovarin.class\"></applet>", "<applet code=\"Tovarin.class\"></applet>"},
        {"<APPLET  CODE=\"Tovarine\"></APPLET>", "<APPLET  CODE=\"Tovarine\"></APPLET>"},
        {"<APPLET NAME=x CODE=\"Tovarine\"></APPLET>", "<APPLET NAME=x CODE=\"Tovarine\"></APPLET>"},
        {"<APPLET CODE = \"Tovarine\"></APPLET>", "<APPLET CODE = \"Tovarine\"></APPLET>"},
        {"<APPLET CODE=Tovarine></APPLET>", "<APPLET CODE=Tovarine></APPLET>"},
        {"<applet code=\"Toy\">", "<applet code=\"Toy\">"},
        {"<A HREF=x>", "<A HREF=x>"},
        {"<APP>", "<APP>"},
        {"<a", "<a"},
        // An element that never closes is copied as it stands.
        {"x<applet code=\"Tovarine\"><body onload=y>", "x<applet code=\"Tovarine\"><body onload=y>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Remove(c.page), c.out) << c.page;
}

TEST_F(RemovalTest, DoubleByteText) {
    UseAnsiCodePage(932);
    struct Case {
        std::string page, out;
    } cases[] = {
        // The trail byte 0xFA has a lead-byte value; the add tool's attribute still goes.
        {kBlock + "<body title=\x93\xfa" + kAttr + ">", "<body title=\x93\xfa>"},
        {"<body title=\x93\xfa>\x93\xfa", "<body title=\x93\xfa>\x93\xfa"},
        // No byte below 0x40 ends a pair: after a lead byte, "<" opens a tag, "-->"
        // ends a comment, a blank ends a value and a quote closes one.
        {"\x81<body onload=x>", "\x81<body onload=x>"},
        {"<!-- \x81--><body onload=x> -->", "<!-- \x81--><body onload=x> -->"},
        // A lead byte before the value's end is a character of its own: the call with
        // it is no call of ours.
        {"<body onload=preloadNext()\x81 x>", "<body onload=preloadNext()\x81 x>"},
        {"<body onload=\"preloadNext()\x81\" x\">", "<body onload=\"preloadNext()\x81\" x\">"},
        // A quote after a lead byte opens a string of the script: our call stands in it.
        {kBlock + "<body onload=\"go(\x81'); preloadNext()\">", "<body onload=\"go(\x81'); preloadNext()\">"},
        // A block whose sources hold pairs with the bytes of "<", ">" and "\\".
        {"<!-- Tovarine insert -->\r\n<script language=\"Javascript\">\r\n<!-- \r\nfunction preloadNext()  {\r\n"
         "  nextImg1= new Image;  nextImg1.src=\"\x83<\x95\\\x83>.gif\";\r\n}\r\n// --></script>\r\n\r\n<body" +
             kAttr + ">",
         "<body>"},
        {"<body title=\x93\xfa onload=\"init()\">", "<body title=\x93\xfa onload=\"init()\">"},
    };
    for (const Case& c : cases) EXPECT_EQ(Remove(c.page), c.out) << c.page;
}

// Authors' pages the add tool never touched: comments that begin like our marker, an
// onload of their own, our block shown as text. The probe finds nothing, and the
// removal would leave them byte for byte.
TEST_F(RemovalTest, AuthorsPagesStay) {
    for (const char* file : {"fan.html", "diary.html", "tutorial-xmp.html", "tutorial-textarea.html"}) {
        const std::string page = ReadFixture(std::string("removal/") + file);
        EXPECT_EQ(Number(ProbeInstalledPreload(Page(page).c_str())), 0) << file;
        EXPECT_EQ(Remove(page), page) << file;
    }
    const std::string show = ReadFixture("removal/slide-show.html");
    EXPECT_EQ(Number(ProbeInstalledPreload(Page(show).c_str())), 123);
    EXPECT_EQ(Remove(show), ReadFixture("removal/slide-show.removed.html"));
}

// Pages the add tool converted, in either code page, come back as they were.
TEST_F(RemovalTest, ConvertedPagesComeBack) {
    const struct Site {
        int codePage;
        std::string added, site;
    } sites[] = {{0, "e2e/added", "e2e/removed"}, {932, "e2e/sjis/added", "e2e/sjis/site"}};
    for (const Site& site : sites) {
        ASSERT_TRUE(UseAnsiCodePage(site.codePage));
        int pages = 0;
        const std::filesystem::path added = std::string(TOVARINE_FIXTURES) + "/" + site.added;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(added)) {
            if (!entry.is_regular_file()) continue;
            const std::string relative = std::filesystem::relative(entry.path(), added).string();
            const std::string page = ReadFile(entry.path().string());
            EXPECT_NE(Number(ProbeInstalledPreload(Page(page).c_str())), 0) << relative;
            EXPECT_EQ(Remove(page), ReadFixture(site.site + "/" + relative)) << relative;
            ++pages;
        }
        EXPECT_GT(pages, 1) << site.added;
    }
}

TEST_F(RemovalTest, FailuresKeepThePage) {
    const std::string page = Page("<body onload=x>");
    StdoutCapture quiet;
    FaultPlan plan;
    plan.Fail(SysCall::Copy, 1);
    EXPECT_EQ(RemovePreload(page.c_str()), RemoveResult::CannotCopy);
    // The copy is opened once to flush it to disk, then for reading; then the page.
    // The copy not made gave its number back.
    // Until the page is emptied its copy is of no use: it goes at once.
    plan.Fail(SysCall::Open, 2);
    EXPECT_EQ(RemovePreload(page.c_str()), RemoveResult::CannotReadCopy);
    EXPECT_FALSE(FileExists(dir / "deltov0.tmp"));
    plan.Fail(SysCall::Open, 3);  // as for a read-only page: it was not emptied
    EXPECT_EQ(RemovePreload(page.c_str()), RemoveResult::CannotWrite);
    EXPECT_FALSE(FileExists(dir / "deltov0.tmp"));
    plan.Fail(SysCall::Truncate, 1);  // opened, not emptied: put back all the same
    EXPECT_EQ(RemovePreload(page.c_str()), RemoveResult::WriteFailed);
    EXPECT_EQ(ReadFile(page), "<body onload=x>");
    EXPECT_FALSE(FileExists(dir / "deltov0.tmp"));
    plan.Fail(SysCall::Write, 1);
    EXPECT_EQ(RemovePreload(page.c_str()), RemoveResult::WriteFailed);
    EXPECT_EQ(ReadFile(page), "<body onload=x>");
    EXPECT_FALSE(FileExists(dir / "deltov0.tmp"));  // put back, the copy deleted: its number back
    plan.Fail(SysCall::Delete, 1);  // the copy stays, named, and keeps its number
    EXPECT_EQ(RemovePreload(page.c_str()), RemoveResult::Unchanged);
    EXPECT_EQ(ReadFile(dir / "deltov0.tmp"), "<body onload=x>");
    EXPECT_EQ(RemovePreload(page.c_str()), RemoveResult::Unchanged);  // through deltov1.tmp, deleted
    EXPECT_FALSE(FileExists(dir / "deltov1.tmp"));
    EXPECT_EQ(RemovePreload((std::string(255, 'd') + "/x.html").c_str()), RemoveResult::CannotCopy);
}

}  // namespace
