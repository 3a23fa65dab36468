#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "collect.h"
#include "console.h"
#include "files.h"
#include "fixtures.h"
#include "insert.h"
#include "log_window.h"
#include "next_page.h"
#include "scripted_ui.h"
#include "fault_plan.h"
#include "tag_pages.h"
#include "test_system.h"

namespace {

// The preload block as the add tool writes it, without its leading separator.
std::string Block(const std::vector<std::string>& sources) {
    std::string b =
        "<!-- Tovarine insert -->\r\n<script language=\"Javascript\">\r\n<!-- \r\n"
        "function preloadNext()  {\r\n";
    for (std::size_t k = 1; k <= sources.size(); ++k) {
        const std::string name = "nextImg" + std::to_string(k);
        b += "  " + name + "= new Image;  " + name + ".src=\"" + sources[k - 1] + "\";\r\n";
    }
    return b + "}\r\n// --></script>\r\n\r\n";
}
const std::string kAttr = " onLoad=\"preloadNext()\"";

class ConvertTest : public ::testing::Test {
protected:
    FlushesSkipped flushesSkipped;  // what is written is checked, not that it reached the disk
    void SetUp() override {
        ui = &ScriptedUi::Install();
        log.emplace();
        NewRun();
        SetUserLangID(0x0409);
    }
    // The state of a new run of the tool.
    void NewRun() {
        run = std::make_unique<AddRun>();
        streams = std::make_unique<RunStreams>();
    }
    AddResult ConvertPage(const char* page) { return ::ConvertPage(*run, *streams, page, AddPage{}, log->window()); }
    // The rewrite with the first m sources of the run's image table.
    AddResult InsertPreload(const char* page, const char* curDir, const char* linkDir, int m) {
        return ::InsertPreload(*streams, run->tempNames, page, curDir,
                               PreloadSources{linkDir, run->images, m, std::nullopt});
    }
    void TearDown() override { UseAnsiCodePage(0); }

    // Rewrites `text` with the given image sources, found through the link directory.
    // A page that comes out as it was must be reported so.
    std::string Rewrite(const std::string& text, const std::vector<std::string>& sources,
                        const char* linkDir = "") {
        const std::string page = dir / "page.html";
        WriteFile(page, text);
        for (std::size_t i = 0; i < sources.size(); ++i) std::strcpy(run->images[i], sources[i].c_str());
        const AddResult r = InsertPreload(page.c_str(), (dir.path() + "/").c_str(), linkDir,
                                          static_cast<int>(sources.size()));
        const std::string written = ReadFile(page);
        EXPECT_EQ(r, written == text ? AddResult::Unchanged : AddResult::Rewritten) << text;
        EXPECT_FALSE(FileExists(dir / "addtov0.tmp"));
        return written;
    }
    ScriptedUi* ui;
    std::optional<LogWindow> log;
    ScratchDir dir;
    std::unique_ptr<AddRun> run;
    std::unique_ptr<RunStreams> streams;
};

TEST_F(ConvertTest, WorkedExample) {
    mkdir((dir / "sub").c_str(), 0755);
    mkdir((dir / "sub/img").c_str(), 0755);
    const std::string before = "<html><head><title>t</title></head>\r\n";
    const std::string after = "\r\n<p>text</p></body></html>\r\n";
    WriteFile(dir / "index.html", before + "<body bgcolor=white>" + after +
                                      "<a href=\"sub/next.html\">next</a>");
    WriteFile(dir / "sub/next.html", "<img src=\"a.gif\"><p><IMG SRC=img/b.gif >");
    EXPECT_EQ(Number(ConvertPage((dir / "index.html").c_str())), 0);
    EXPECT_EQ(ReadFile(dir / "index.html"),
              before + "\r\n" + Block({"sub/a.gif", "sub/img/b.gif"}) + "<body bgcolor=white" +
                  kAttr + ">" + after + "<a href=\"sub/next.html\">next</a>");
    EXPECT_TRUE(ui->boxes.empty());  // the link the page labels as its next: nothing asked
    EXPECT_EQ(ui->log, " -> sub/next.html (labelled next) (2 imgs) ");
}

TEST_F(ConvertTest, BodyTagsCommentsAndPageEnds) {
    const std::string b = Block({"a.gif"});
    struct Case {
        std::string page;
        std::string out;
    } cases[] = {
        {"<p>no body</p>", "<p>no body</p>"},
        {"x<BODY>y", "x\r\n" + b + "<BODY" + kAttr + ">y"},
        {"<Body>", "\r\n" + b + "<Body" + kAttr + ">"},
        {"<bodyx a=1>", "<bodyx a=1>"},  // a custom element's tag, no body tag
        {"<body-wrapper><body:x><BODYguard>", "<body-wrapper><body:x><BODYguard>"},
        {"<body><body>", "\r\n" + b + "<body" + kAttr + ">\r\n" + b + "<body" + kAttr + ">"},
        {"<!-- <body> --><body>", "<!-- <body> -->\r\n" + b + "<body" + kAttr + ">"},
        {"<!--><body>-->", "<!-->\r\n" + b + "<body" + kAttr + ">-->"},  // "<!-->" is whole
        {"<!-- a --!><body>", "<!-- a --!>\r\n" + b + "<body" + kAttr + ">"},
        {"<!----><body>", "<!---->\r\n" + b + "<body" + kAttr + ">"},
        {"<!x<body>", "<!x<body>"},  // a comment of its own kind through the first ">"
        {"<?x<body>", "<?x<body>"},
        {"</ x<body>", "</ x<body>"},
        {"<!-x", "<!-x"},
        {"<", "<"},
        {"<b", "<b"},
        {"<bo", "<bo"},
        {"<bod", "<bod"},
        {"<bodega>", "<bodega>"},
        {"<<body>", "<\r\n" + b + "<body" + kAttr + ">"},
        {"<body", "<body"},  // the page ends the tag: a browser reads none
        {"<body bgcolor=x", "<body bgcolor=x"},
        {"<!-- open", "<!-- open"},
        {"<body title='a>b'>", "\r\n" + b + "<body title='a>b'" + kAttr + ">"},
        {"\x1a\xff\r<body>", "\x1a\xff\r\r\n" + b + "<body" + kAttr + ">"},
    };
    for (const Case& c : cases) EXPECT_EQ(Rewrite(c.page, {"a.gif"}), c.out) << c.page;
}

// A body tag inside raw text is no body tag: neither block nor attribute goes there.
TEST_F(ConvertTest, RawTextTakesNoBlock) {
    const std::string b = Block({});
    const std::string attributed = "<body" + kAttr + ">";
    struct Case {
        std::string page, out;
    } cases[] = {
        {"<script>x='<body>'</script><body>", "<script>x='<body>'</script>\r\n" + b + attributed},
        {"<SCRIPT type=x>a</Script\t><body>", "<SCRIPT type=x>a</Script\t>\r\n" + b + attributed},
        {"<script></scriptx><body></script><body>", "<script></scriptx><body></script>\r\n" + b + attributed},
        {"<script><!--</script><body>-->", "<script><!--</script>\r\n" + b + attributed + "-->"},
        {"<script src=\"a>b\"><body></script>", "<script src=\"a>b\"><body></script>"},
        {"<title>no end<body>", "<title>no end<body>"},
        {"<textarea><body></textarea >", "<textarea><body></textarea >"},
        {"<noscript><body></noscript>", "<noscript><body></noscript>"},
        {"<plaintext></plaintext><body>", "<plaintext></plaintext><body>"},
        {"<scripts><body>", "<scripts>\r\n" + b + attributed},
    };
    for (const Case& c : cases) EXPECT_EQ(Rewrite(c.page, {}), c.out) << c.page;
}

// Real pages where a body tag stood in raw text: the block goes in front of the
// page's real body tag (the text given), or nowhere.
TEST_F(ConvertTest, RawTextInRealPages) {
    struct Case {
        const char* file;
        std::string bodyTag;  // "" when the page has none outside raw text
    } cases[] = {
        {"case-443678.html", ""},  // an open <script src> holds the BODY tag
        {"case-533105.html", "<body>"},  // a VBScript string holds another <body>
        {"tests16-179.html", ""},  // the title never closes
        {"case-1090318.html", ""},  // <noframes>
        {"template-063.html", "<body a=b>"},  // the other is inert template content
    };
    for (const Case& c : cases) {
        const std::string page = ReadFixture(std::string("rawtext/") + c.file);
        std::string expected = page;
        if (!c.bodyTag.empty()) {
            const std::size_t at = page.find(c.bodyTag);
            ASSERT_NE(at, std::string::npos) << c.file;
            expected = page.substr(0, at) + "\r\n" + Block({}) + c.bodyTag.substr(0, c.bodyTag.size() - 1) +
                       kAttr + page.substr(at + c.bodyTag.size() - 1);
        }
        EXPECT_EQ(Rewrite(page, {}), expected) << c.file;
    }
}

// onLoad goes before the ">" that ends the tag, not into a quoted value.
TEST_F(ConvertTest, BodyTagEndsOutsideQuotedValues) {
    const std::string b = "\r\n" + Block({});
    struct Case {
        std::string page, out;
    } cases[] = {
        {"<body title=\"a>b\">", b + "<body title=\"a>b\"" + kAttr + ">"},
        {"<body title = 'a>b' class=x>t", b + "<body title = 'a>b' class=x" + kAttr + ">t"},
        {"<body onclick=\"if (a>b) go('>')\">", b + "<body onclick=\"if (a>b) go('>')\"" + kAttr + ">"},
        {"<body title=\"a\"b>", b + "<body title=\"a\"b" + kAttr + ">"},
        // A quote that does not follow "=" opens no value.
        {"<body x=y\"a>b\">", b + "<body x=y\"a" + kAttr + ">b\">"},
        {"<body \"a>b\">", b + "<body \"a" + kAttr + ">b\">"},
        // One that never closes runs to the end of the page: the tag never ends.
        {"<body title=\"a>b>", "<body title=\"a>b>"},
        {"<body title=\"a>b", "<body title=\"a>b"},
        {"<body title=\"a>", "<body title=\"a>"},
        {"<body title=\"a\" x='b><body>", "<body title=\"a\" x='b><body>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Rewrite(c.page, {}), c.out) << c.page;
    // Values that run on past the block read ahead (64 KB); one never closes.
    const std::string far(70000, '>'), page = "<body title=\"" + far + "\" a='" + far + "'>";
    EXPECT_TRUE(Rewrite(page + "x", {}) == b + page.substr(0, page.size() - 1) + kAttr + ">x");
    EXPECT_TRUE(Rewrite("<body title=\"a" + far, {}) == "<body title=\"a" + far);
    EXPECT_TRUE(Rewrite(far + "<body title=\"a" + far + "<body>", {}) == far + "<body title=\"a" + far + "<body>");
    if (!UseAnsiCodePage(932)) return;
    // A quote after a lead byte closes the value: the lead byte stands alone.
    EXPECT_EQ(Rewrite("<body title=\"\x83\">\">", {}), b + "<body title=\"\x83\"" + kAttr + ">\">");
}

// A tag's name runs to a blank, "/" or ">", so a "<" inside it opens nothing; a
// quoted value of any tag is text, and one that never closes runs to the end of the
// page, so nothing after its tag counts. Pages whose only body tag stands so are no conversion and stay as they
// were, in either code page; the controls beside them convert as ever.
TEST_F(ConvertTest, TagNamesAndQuotesThatNeverClose) {
    const std::string link = "<a href=\"n.html\">";
    struct Case {
        std::string page;
        std::string bodyTag;  // the tag that takes the block, "" for none
    };
    std::vector<Case> cases = {{"<title\t/><body>", ""}};  // the title's text runs on
    for (const std::string& page : PagesWithoutBodyTag()) cases.push_back({page, ""});
    for (const std::string& page : PagesWithBodyTag()) cases.push_back({page, LastBodyTag(page)});
    WriteFile(dir / "n.html", "<img src=\"a.gif\">");
    for (const int codePage : {0, 932}) {
        if (!UseAnsiCodePage(codePage)) continue;
        for (const Case& c : cases) {
            // The page's only link: its own, or the one put in front.
            const std::string text = (c.page.find("<a ") == std::string::npos ? link : "") + c.page;
            WriteFile(dir / "page.html", text);
            PageEncoding encoding;
            EXPECT_EQ(ProbeBodyOnload(streams->rdFile, (dir / "page.html").c_str(), &encoding), OnloadProbe::None)
                << c.page;
            const AddResult result = ConvertPage((dir / "page.html").c_str());
            std::string expected = text;
            if (!c.bodyTag.empty()) {
                const std::size_t at = text.rfind(c.bodyTag);
                expected = text.substr(0, at) + "\r\n" + Block({"a.gif"}) +
                           c.bodyTag.substr(0, c.bodyTag.size() - 1) + kAttr + ">" +
                           text.substr(at + c.bodyTag.size());
            }
            EXPECT_EQ(result, c.bodyTag.empty() ? AddResult::Unchanged : AddResult::Rewritten)
                << codePage << " " << c.page;
            EXPECT_EQ(ReadFile(dir / "page.html"), expected) << codePage << " " << c.page;
        }
    }
}

TEST_F(ConvertTest, SeparatorFollowsWhatWasWritten) {
    const std::string b = Block({});
    struct Case {
        std::string before;
        std::string separator;
    } cases[] = {
        {"<head></head>\r\n\r\n", ""},
        {"<head></head>\r\n", "\r\n"},
        {"</head>", "\r\n"},
        {"x\n\n", "\r\n"},
        {"x\r\r\n\n", "\r\n"},
        {"x\n\r\n\r\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rewrite(c.before + "<body>", {}), c.before + c.separator + b + "<body" + kAttr + ">")
            << c.before;
}

TEST_F(ConvertTest, SeparatorAtPageStartLooksAtThePreviousPage) {
    Rewrite("end\r\n\r\n", {});
    EXPECT_EQ(Rewrite("<body>", {}), Block({}) + "<body" + kAttr + ">");
    Rewrite("end", {});
    EXPECT_EQ(Rewrite("<body>", {}), "\r\n" + Block({}) + "<body" + kAttr + ">");
}

// What goes into the script makes the browser ask for the URL that the next page's
// <img src> asks for: the link's folder only in front of a relative source,
// references decoded, blanks at both ends dropped.
TEST_F(ConvertTest, SourcesAsUrls) {
    struct Case {
        std::string source, written;
    } cases[] = {
        {"img/a.gif", "sub/img/a.gif"},
        {"HTTP://x/a.gif", "HTTP://x/a.gif"},
        {"https://cdn.example/a.jpg", "https://cdn.example/a.jpg"},
        {"http:/", "http:/"},
        {"/img/a.gif", "/img/a.gif"},
        {"//cdn.example/a.gif", "//cdn.example/a.gif"},
        {"\\img\\a.gif", "\\\\img\\\\a.gif"},
        {"data:image/gif;base64,R0lGOD", "data:image/gif;base64,R0lGOD"},
        {"a+b.c-9:x", "a+b.c-9:x"},
        {"1ab:x.gif", "sub/1ab:x.gif"},
        {"img/a:b.gif", "sub/img/a:b.gif"},
        {"a_b:c.gif", "sub/a_b:c.gif"},
        // Character references, as the browser decodes the attribute.
        {"a.php?id=3&amp;s=2", "sub/a.php?id=3&s=2"},
        {"&lt;&gt;&quot;&apos;&AMP;&LT;&GT;&QUOT;", "sub/\\x3C\\x3E\\\"'&\\x3C\\x3E\\\""},
        {"&#65;&#x42;&#X43;&#0068;", "sub/ABCD"},
        {"&Amp;&APOS;&ap;&amp &#;&#x;&#12&#x4g;", "sub/&Amp;&APOS;&ap;&amp &#;&#x;&#12&#x4g;"},
        {"&#233;.gif", "sub/\\u00E9.gif"},
        {"&#x1F600;", "sub/\\uD83D\\uDE00"},
        {"&#128;&#x9F;&#x81;&#x8d;", "sub/\\u20AC\\u0178\\u0081\\u008D"},
        {"&#0;&#xD800;&#xDFFF;&#x110000;&#99999999999999;", "sub/\\uFFFD\\uFFFD\\uFFFD\\uFFFD\\uFFFD"},
        {"a&#13;b&#92;c", "sub/a\\rb\\\\c"},
        {"&#104;ttp://x/a.gif", "http://x/a.gif"},
        {"&#47;img/a.gif", "/img/a.gif"},
        // Blanks and control characters at both ends are dropped; decoded first.
        {"  a.gif\t\r\n", "sub/a.gif"},
        {"\x1a\x0c a b.gif ", "sub/a b.gif"},
        {"&#32;/a.gif&#9;", "/a.gif"},
        {" &#10; ", "sub/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rewrite("<body>", {c.source}, "sub/"), "\r\n" + Block({c.written}) + "<body" + kAttr + ">")
            << c.source;
}

// Sources go into a JavaScript string: it must stay one string, and the block must
// end only at its own "</script>", whatever the sources hold.
TEST_F(ConvertTest, SourcesAreEscapedForTheScript) {
    struct Case {
        std::string source, written;
    } cases[] = {
        {"plain.gif", "plain.gif"},
        {"img\\photo.gif", "img\\\\photo.gif"},
        {"say \"hi\".gif", "say \\\"hi\\\".gif"},
        {"it's.gif", "it's.gif"},
        {"a<b>.gif", "a\\x3Cb\\x3E.gif"},
        {"x</script>.gif", "x\\x3C/script\\x3E.gif"},
        {"pt>.gif", "pt\\x3E.gif"},
        {"cr\rlf\n.gif", "cr\\rlf\\n.gif"},
        {"a\x1a\t\x7f\xff.gif", "a\x1a\t\x7f\xff.gif"},
        // Without double-byte characters 0x95 0x5C is two bytes, the second a backslash.
        {"zu/\x95\\1.gif", "zu/\x95\\\\1.gif"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rewrite("<body>", {c.source}, "sub\\"),
                  "\r\n" + Block({"sub\\\\" + c.written}) + "<body" + kAttr + ">")
            << c.source;
    EXPECT_EQ(Rewrite("<body>", {"http://x/say \"hi\".gif"}, "sub/"),
              "\r\n" + Block({"http://x/say \\\"hi\\\".gif"}) + "<body" + kAttr + ">");
}

TEST_F(ConvertTest, DoubleByteSourcesKeepTheirSecondBytes) {
    if (!UseAnsiCodePage(932)) GTEST_SKIP() << "needs code page 932";
    struct Case {
        std::string linkDir, source, written;
    } cases[] = {
        // "\x95\x5c" and "\x83\x5c" end in a byte that is no backslash here.
        {"", "zu/\x95\\1.gif", "zu/\x95\\1.gif"},
        {"\x95\\\x8e\x86/", "\x83\\.gif", "\x95\\\x8e\x86/\x83\\.gif"},
        {"\x95\\\\", "a\\b.gif", "\x95\\\\\\a\\\\b.gif"},
        // A backslash after a whole character is escaped as ever.
        {"", "\x95\\\\.gif", "\x95\\\\\\.gif"},
        {"", "\x81\x40\".gif", "\x81\x40\\\".gif"},
        // An "&" or a blank after a lead byte ends no pair: the reference is decoded,
        // the blank trimmed.
        {"", "\x81&amp;.gif", "\x81&.gif"},
        {"", "\x81&#47;.gif", "\x81/.gif"},
        {"", "\x81\x20.gif\x81\x20", "\x81\x20.gif\x81"},
        {"", "\x81\x40&amp;.gif", "\x81\x40&.gif"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rewrite("<body>", {c.source}, c.linkDir.c_str()),
                  "\r\n" + Block({c.written}) + "<body" + kAttr + ">")
            << c.source;
}

TEST_F(ConvertTest, DoubleBytePagesUnderCodePage932) {
    UseAnsiCodePage(932);
    struct Case {
        std::string page;
        std::string out;
    } cases[] = {
        // No byte below 0x40 ends a pair: a lead byte before "<", "-" or ">" stands
        // alone, as a browser's decoder reads it.
        {"\x81<body>", "\x81\r\n" + Block({}) + "<body" + kAttr + ">"},
        {"<!-- \x81--><body> -->", "<!-- \x81-->\r\n" + Block({}) + "<body" + kAttr + "> -->"},
        {"<body title=\x83>x>", "\r\n" + Block({}) + "<body title=\x83" + kAttr + ">x>"},
        // A page that ends in a lead byte after the name: the attribute's blank is no
        // second byte, and the tag's name stays BODY\x81, no body tag.
        {"<body\x81", "<body\x81"},
        {"<body \x81>", "\r\n" + Block({}) + "<body \x81" + kAttr + ">"},
        // A page in UTF-8 that declares nothing is read as UTF-8 (no pairs).
        {"<title>\xE6\x97\xA5</title><body class=\xE3\x81\x82>",
         "<title>\xE6\x97\xA5</title>\r\n" + Block({}) + "<body class=\xE3\x81\x82" + kAttr + ">"},
        // Names with a second byte 0x5C are written as they are.
        {"<p>\x95\\</p><body>", "<p>\x95\\</p>\r\n" + Block({}) + "<body" + kAttr + ">"},
    };
    for (const Case& c : cases) EXPECT_EQ(Rewrite(c.page, {}), c.out) << c.page;
}

// A series of pages of one layout, several links each: pages/p1.html ... p10.html,
// beside the index and the table of contents they link to.
class SeriesTest : public ConvertTest {
protected:
    void SetUp() override {
        ConvertTest::SetUp();
        WriteFile(dir / "index.html", "<p>index</p>");
        WriteFile(dir / "toc.html", "<p>toc</p>");
        for (int i = 1; i <= 10; ++i) {
            const std::string next = "p" + std::to_string(i % 10 + 1) + ".html";
            WriteFile(dir / ("p" + std::to_string(i) + ".html"),
                      "<html><body><a href=\"index.html\">index</a> <a href=\"toc.html\">toc</a> "
                      "<a href=\"" + next + "\">more</a> <img src=\"photo" + std::to_string(i) +
                          ".jpg\"></body></html>");
        }
    }
    int Convert(int i) {
        return Number(ConvertPage((dir / ("p" + std::to_string(i) + ".html")).c_str()));
    }
};

TEST_F(SeriesTest, AcceptedPositionIsOfferedFirstOnLaterPages) {
    ui->answers = {IDNO, IDNO, IDYES};
    EXPECT_EQ(Convert(1), 0);
    EXPECT_EQ(ui->boxes.size(), 3u);
    EXPECT_EQ(ui->boxes[2].text, "Now setting: p1.html \r\nIs the next: p2.html ?");
    EXPECT_EQ(ui->boxes[2].caption, "AddTovarine : next page select ");
    EXPECT_EQ(ui->boxes[2].type, static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION | MB_TOPMOST));
    EXPECT_EQ((std::vector<int>(run->linkOrder, run->linkOrder + 4)), (std::vector<int>{2, 0, 1, 3}));
    EXPECT_EQ(ui->log, " -> index.html  -> toc.html  -> p2.html (1 img) ");
    for (int i = 2; i <= 10; ++i) {
        ui->answers = {IDYES};
        EXPECT_EQ(Convert(i), 0) << i;
    }
    EXPECT_EQ(ui->boxes.size(), 12u);
    const std::string p10 = ReadFile(dir / "p10.html");
    EXPECT_NE(p10.find("nextImg1.src=\"photo1.jpg\""), std::string::npos);
    EXPECT_NE(p10.find(kAttr), std::string::npos);
}

TEST_F(SeriesTest, NoNextPage) {
    struct Case {
        std::vector<int> answers;
        int result;
    } cases[] = {
        // Every offer refused: the box says that no next page was chosen, and names
        // the page, not a link.
        {{IDNO, IDNO, IDNO, IDOK}, -3},
        {{IDNO, IDNO, IDNO, IDCANCEL}, -4},
        // Links that name no file are not offered: one question is left.
        {{IDNO, IDOK}, -3},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.answers.size() == 2) {
            std::remove((dir / "index.html").c_str());
            std::remove((dir / "toc.html").c_str());
        }
        ui->answers.assign(c.answers.begin(), c.answers.end());
        const std::string before = ReadFile(dir / "p1.html");
        EXPECT_EQ(Convert(1), c.result);
        ASSERT_FALSE(ui->boxes.empty());
        EXPECT_EQ(ui->boxes.back().text, "No next page was chosen for p1.html.\r\nOK: go on; Cancel: stop the batch.");
        EXPECT_EQ(ui->boxes.back().caption, "AddTovarine : no next page ");
        EXPECT_EQ(ui->boxes.back().type, static_cast<UINT>(MB_OKCANCEL | MB_ICONWARNING | MB_TOPMOST));
        EXPECT_EQ(ReadFile(dir / "p1.html"), before);
    }
}

TEST_F(SeriesTest, JapaneseBoxes) {
    SetUserLangID(0x0411);
    ui->answers = {IDNO, IDNO, IDNO, IDOK};
    EXPECT_EQ(Convert(1), -3);
    ASSERT_EQ(ui->boxes.size(), 4u);
    EXPECT_EQ(ui->boxes[0].caption, "AddTovarine : \216Q\217\306\220\346\202\314\221I\221\360");
    EXPECT_EQ(ui->boxes[0].text.substr(0, 20), "\214\273\215\335\202\314\203y\201[\203W\202\315: p1.h");
    EXPECT_EQ(ui->boxes[3].caption, "AddTovarine : \216\237\203y\201[\203W\202\310\202\265");
    EXPECT_EQ(ui->boxes[3].text.substr(0, 22), "p1.html \202\314\216\237\203y\201[\203W\202\315\221I");
}

// The next page's file is the link up to its first "#" or "?"; the log and the
// boxes show the link as written.
TEST_F(ConvertTest, LinksWithFragmentsAndQueries) {
    const std::string kNoneChosen = "No next page was chosen for page.html.\r\nOK: go on; Cancel: stop the batch.";
    mkdir((dir / "sub").c_str(), 0755);
    WriteFile(dir / "p2.html", "<img src=\"a.gif\">");
    WriteFile(dir / "sub/p3.html", "<img src=\"b.gif\">");
    struct Case {
        std::string link;
        AddResult result;
        std::string source;  // the block's source, or the not-found box's text
    } cases[] = {
        {"p2.html#top", AddResult::Rewritten, "a.gif"},
        {"p2.html?page=2", AddResult::Rewritten, "a.gif"},
        {"p2.html#", AddResult::Rewritten, "a.gif"},
        {"sub/p3.html#a/b", AddResult::Rewritten, "sub/b.gif"},
        {"sub/p3.html?from=x/y#z", AddResult::Rewritten, "sub/b.gif"},
        // No file: never offered, nor named in the box.
        {"#top", AddResult::NoNextPage, kNoneChosen},
        {"?q=1", AddResult::NoNextPage, kNoneChosen},
        {"missing.html#top", AddResult::NoNextPage, kNoneChosen},
        {"p2.htm#l", AddResult::NoNextPage, kNoneChosen},
    };
    for (const Case& c : cases) {
        SetUp();
        ui->answers = {IDOK};
        const std::string body = "<body><a href=\"" + c.link + "\">2</a></body>";
        WriteFile(dir / "page.html", body);
        EXPECT_EQ(ConvertPage((dir / "page.html").c_str()), c.result) << c.link;
        if (c.result == AddResult::Rewritten) {
            EXPECT_EQ(ui->log, " -> " + c.link + " (1 img) ");
            EXPECT_NE(ReadFile(dir / "page.html").find(Block({c.source})), std::string::npos) << c.link;
        } else {
            ASSERT_EQ(ui->boxes.size(), 1u) << c.link;
            EXPECT_EQ(ui->boxes[0].text, c.source);
            EXPECT_EQ(ReadFile(dir / "page.html"), body);
        }
    }
}

// The link is trimmed and decoded as the browser reads it before its file is looked
// up; a reference to a character from 0x80 on stays as written. The log shows the
// link as written.
TEST_F(ConvertTest, LinksAsUrls) {
    mkdir((dir / "sub").c_str(), 0755);
    WriteFile(dir / "p2.html", "<img src=\"a.gif\">");
    WriteFile(dir / "sub/p3.html", "<img src=\"b.gif\">");
    WriteFile(dir / "a&b.html", "<img src=\"c.gif\">");
    WriteFile(dir / "p&#233;.html", "<img src=\"d.gif\">");
    struct Case {
        std::string link, source;
    } cases[] = {
        {" p2.html\t", "a.gif"},
        {"p2.html&#35;top", "a.gif"},
        {"p2.html&#x3F;page=2", "a.gif"},
        {"&#115;ub/p3.html", "sub/b.gif"},
        {"sub&#47;p3.html?a=1&amp;b=2", "sub/b.gif"},
        {"a&amp;b.html", "c.gif"},
        {"p&#233;.html", "d.gif"},
    };
    for (const Case& c : cases) {
        SetUp();
        const std::string body = "<body><a href=\"" + c.link + "\">2</a></body>";
        WriteFile(dir / "page.html", body);
        EXPECT_EQ(ConvertPage((dir / "page.html").c_str()), AddResult::Rewritten) << c.link;
        EXPECT_EQ(ui->log, " -> " + c.link + " (1 img) ");
        EXPECT_NE(ReadFile(dir / "page.html").find(Block({c.source})), std::string::npos) << c.link;
    }
}

// A next page that is there but cannot be read gives the "Not found" box and the
// reason, never a block without images; Cancel there stops the batch as for a missing page.
TEST_F(ConvertTest, NextPageThatCannotBeRead) {
    const std::string body = "<body><a href=\"p2.html\">2</a></body>";
    WriteFile(dir / "p2.html", "<img src=\"a.gif\">");
    for (int answer : {IDOK, IDCANCEL}) {
        SetUp();
        ui->answers = {answer};
        WriteFile(dir / "page.html", body);
        StdoutCapture printed;
        {
            FaultPlan plan;
            // The page's links are read, the page and its link's file are told by their
            // identity; then the next page can be opened no more.
            plan.Fail(SysCall::Open, 4, FaultPlan::FromThenOn);
            EXPECT_EQ(ConvertPage((dir / "page.html").c_str()),
                      answer == IDOK ? AddResult::NoNextPage : AddResult::Cancelled);
        }
        const std::string reason = "Cannot open source file (RD) : " + (dir / "p2.html");
        EXPECT_EQ(printed.Take(), "\n" + reason + "\n");
        ASSERT_EQ(ui->boxes.size(), 1u);
        EXPECT_EQ(ui->boxes[0].text, "Not found: p2.html file.");
        EXPECT_EQ(ui->log, " -> p2.html ");
        ConsoleWriteFailures(log->window(), streams->failures);
        EXPECT_NE(ui->log.find("    " + reason.substr(0, 40)), std::string::npos) << ui->log;
        EXPECT_EQ(ReadFile(dir / "page.html"), body);
    }
}

TEST_F(ConvertTest, PagesWithoutLinksOrImages) {
    WriteFile(dir / "a.html", "<body>no links</body>");
    WriteFile(dir / "b.html", "<body><a href=c.html >c</a></body>");
    WriteFile(dir / "c.html", "no images");
    EXPECT_EQ(Number(ConvertPage((dir / "a.html").c_str())), -2);
    EXPECT_EQ(Number(ConvertPage((dir / "b.html").c_str())), 0);
    EXPECT_NE(ReadFile(dir / "b.html").find("function preloadNext()  {\r\n}\r\n"), std::string::npos);
    EXPECT_EQ(ui->log, " -> c.html (0 img) ");
    StdoutCapture quiet;
    EXPECT_EQ(Number(ConvertPage((dir / "none.html").c_str())), -1);
}

TEST_F(ConvertTest, LeftoverTemporaryCopyIsNeverReplaced) {
    WriteFile(dir / "addtov0.tmp", "the only whole copy of another page");
    WriteFile(dir / "page.html", "<body>");
    EXPECT_EQ(Number(InsertPreload((dir / "page.html").c_str(), (dir.path() + "/").c_str(), "", 0)), 0);
    EXPECT_EQ(ReadFile(dir / "addtov0.tmp"), "the only whole copy of another page");
    EXPECT_FALSE(FileExists(dir / "addtov1.tmp"));
    WriteFile(dir / "page.html", "<body>");
    EXPECT_EQ(Number(InsertPreload((dir / "page.html").c_str(), (dir.path() + "/").c_str(), "", 0)), 0);
    EXPECT_FALSE(FileExists(dir / "addtov1.tmp"));
}

TEST_F(ConvertTest, RewriteThatCannotStart) {
    WriteFile(dir / "page.html", "<body>");
    const std::string page = dir / "page.html", cur = dir.path() + "/";
    StdoutCapture quiet;
    FaultPlan plan;
    plan.Fail(SysCall::Copy, 1);
    EXPECT_EQ(InsertPreload(page.c_str(), cur.c_str(), "", 0), AddResult::CannotCopy);
    EXPECT_FALSE(FileExists(dir / "addtov0.tmp"));
    plan.Fail(SysCall::Flush, 1);  // the copy cannot be flushed to disk: no copy
    EXPECT_EQ(InsertPreload(page.c_str(), cur.c_str(), "", 0), AddResult::CannotCopy);
    EXPECT_FALSE(FileExists(dir / "addtov0.tmp"));
    // The copy is opened once to flush it to disk, then for reading; then the page.
    // The copies not made or deleted gave their numbers back.
    // Until the page is emptied its copy is of no use: it goes at once.
    plan.Fail(SysCall::Open, 2);
    EXPECT_EQ(InsertPreload(page.c_str(), cur.c_str(), "", 0), AddResult::CannotReadCopy);
    EXPECT_FALSE(FileExists(dir / "addtov0.tmp"));
    plan.Fail(SysCall::Open, 3);  // as for a read-only page: it was not emptied
    EXPECT_EQ(InsertPreload(page.c_str(), cur.c_str(), "", 0), AddResult::CannotWrite);
    EXPECT_FALSE(FileExists(dir / "addtov0.tmp"));
    EXPECT_EQ(ReadFile(page), "<body>");
    // A temporary path that does not fit is no copy.
    const std::string longDir(255, 'd');
    EXPECT_EQ(InsertPreload(page.c_str(), (longDir + "/").c_str(), "", 0), AddResult::CannotCopy);
}

// The page opened for writing is emptied through that handle; when that fails, the page
// may have changed: it is put back from its copy, or the copy is kept and named. A copy
// that cannot be deleted stays named, whatever became of the page.
TEST_F(ConvertTest, EveryCopyLeftIsNamed) {
    const std::string page = dir / "page.html", cur = dir.path() + "/", copy = dir / "addtov0.tmp";
    struct Case {
        SysCall kind;
        int nth;
        FaultPlan::Repeat repeat;
        AddResult result;
        bool pageAsItWas;  // else as the clean run writes it
        bool copyKept;
        std::string printed;
    } cases[] = {
        {SysCall::Truncate, 1, FaultPlan::Once, AddResult::WriteFailed, true, false,
         "    Cannot empty WR file : " + page + "\n"},
        {SysCall::Truncate, 1, FaultPlan::FromThenOn, AddResult::WriteFailed, true, true,
         "    Cannot empty WR file : " + page + "\nThe whole page " + page + " is kept in : " + copy + "\n"},
        {SysCall::Delete, 1, FaultPlan::Once, AddResult::Rewritten, false, true,
         "    The page " + page + " as it was is left in : " + copy + " (the page is whole: it may be deleted)\n"},
        {SysCall::Open, 2, FaultPlan::Once, AddResult::CannotReadCopy, true, false,
         "\nCannot open RD file : " + copy + "\n"},
        {SysCall::Copy, 1, FaultPlan::Once, AddResult::CannotCopy, true, false,
         "Cannot copy the page to : " + copy + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(SysCallName(c.kind)) + " " + std::to_string(c.nth));
        NewRun();
        if (FileExists(copy)) {
            ASSERT_EQ(unlink(copy.c_str()), 0);
        }
        WriteFile(page, "<body>");
        AddResult result;
        std::string out;
        {
            StdoutCapture printed;
            FaultPlan plan;
            plan.Fail(c.kind, c.nth, c.repeat);
            result = InsertPreload(page.c_str(), cur.c_str(), "", 0);
            out = printed.Take();
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(ReadFile(page) == "<body>", c.pageAsItWas) << ReadFile(page);
        EXPECT_EQ(FileExists(copy), c.copyKept);
        if (FileExists(copy)) {
            EXPECT_EQ(ReadFile(copy), "<body>");
        }
        EXPECT_EQ(out, c.printed);
    }
}

TEST_F(ConvertTest, FailedWritesNeverLoseThePage) {
    std::string page = "<html><head></head>\r\n";
    for (int i = 0; page.size() < 2 * kStreamBuffer + 100; ++i) page += "<p>line " + std::to_string(i) + "</p>\r\n";
    page += "<body>text</body>";
    const std::string path = dir / "page.html";
    // Every write of the new page fails in turn, and then its flush to disk.
    std::vector<std::pair<SysCall, int>> faults;
    for (int nth = 1; nth <= 2; ++nth) faults.push_back({SysCall::Write, nth});
    faults.push_back({SysCall::Flush, 2});  // the first flush is the copy's
    for (const auto& [kind, nth] : faults) {
        WriteFile(path, page);
        StdoutCapture printed;
        {
            FaultPlan plan;
            plan.Fail(kind, nth);
            EXPECT_EQ(InsertPreload(path.c_str(), (dir.path() + "/").c_str(), "", 0),
                      AddResult::WriteFailed);
        }
        EXPECT_EQ(ReadFile(path), page) << SysCallName(kind) << nth;
        EXPECT_EQ(printed.Take(), "File writing error.(or Disk full)\n");
    }
    WriteFile(path, page);
    NewRun();
    StdoutCapture printed;
    {
        FaultPlan plan;
        plan.Fail(SysCall::Write, 1, FaultPlan::FromThenOn);  // the page cannot be put back either
        EXPECT_EQ(InsertPreload(path.c_str(), (dir.path() + "/").c_str(), "", 0),
                  AddResult::WriteFailed);
    }
    const std::string kept = dir / "addtov0.tmp";
    EXPECT_EQ(ReadFile(kept), page);
    EXPECT_EQ(printed.Take(), "File writing error.(or Disk full)\nThe whole page " + path +
                                  " is kept in : " + kept + "\n");
}

}  // namespace
