// Every scanner of both tools reads a page in its own encoding, whatever the system's
// code page: the small pages in tests/fixtures/encodings (each declares its encoding on
// its first line), UTF-8 copies of real Shift-JIS pages, and whole batches with pages
// that no byte scanner can read.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iconv.h>
#include <string>
#include <vector>

#include "collect.h"
#include "driver.h"
#include "files.h"
#include "fixtures.h"
#include "insert.h"
#include "next_page.h"
#include "posix.h"
#include "removal.h"
#include "scripted_ui.h"
#include "test_system.h"

// Both tools' profiles have a header of the same name.
extern const ToolProfile kAddTool;
extern const ToolProfile kRemoveTool;

namespace {

using Values = std::vector<std::string>;

const std::string kBlock =
    "<!-- Tovarine insert -->\r\n<script language=\"Javascript\">\r\n<!-- \r\n"
    "function preloadNext()  {\r\n}\r\n// --></script>\r\n\r\n";
const std::string kAttr = " onLoad=\"preloadNext()\"";

std::string Fixture(const std::string& name) { return ReadFixture("encodings/" + name); }

// The page without its first line, which declares its encoding.
std::string Undeclared(const std::string& page) { return page.substr(page.find('\n') + 1); }

// The page as the add tool must write it without images: the block in front of its
// first body tag, the attribute at that tag's end; unchanged without one.
std::string Added(const std::string& page) {
    const std::size_t body = page.find("<body");
    if (body == std::string::npos) return page;
    const std::size_t end = page.find('>', body);
    return page.substr(0, body) + "\r\n" + kBlock + page.substr(body, end - body) + kAttr + page.substr(end);
}

// The page that the remove tool gives back from Added(page): the line break that the
// add tool put in front of the block stays where the page's bytes before it end in a
// line break (or are fewer than two), and goes elsewhere.
std::string BackWithSeparator(std::string page) {
    const std::size_t body = page.find("<body");
    if (body != std::string::npos && (body < 2 || page.compare(body - 2, 2, "\r\n") == 0))
        page.insert(body, "\r\n");
    return page;
}

// The page as the remove tool must write it: without the block and the attribute of ours.
std::string Removed(std::string page) {
    for (const std::string& ours : {kBlock, kAttr}) {
        const std::size_t at = page.find(ours);
        if (at != std::string::npos) page.erase(at, ours.size());
    }
    return page;
}

class PageEncodingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui = &ScriptedUi::Install();
        run = std::make_unique<AddRun>();
        SetUserLangID(0x0409);
    }
    void TearDown() override { UseAnsiCodePage(0); }

    std::string Page(const std::string& text) {
        WriteFile(dir / "page.html", text);
        return dir / "page.html";
    }
    Values Links(const std::string& page) {
        const int n = CollectLinks(streams.sourceFile, page.c_str(), run->links, &encoding);
        return Values(run->links, run->links + std::max(n, 0));
    }
    Values Images(const std::string& page) {
        const int n = CollectImages(streams.sourceFile, page.c_str(), run->images, &encoding);
        return Values(run->images, run->images + std::max(n, 0));
    }
    std::string Rewritten(const std::string& page, bool add) {
        if (add)
            InsertPreload(streams, run->tempNames, page.c_str(), (dir.path() + "/").c_str(),
                          PreloadSources{"", nullptr, 0, std::nullopt});
        else
            RemovePreload(streams, removeNames, page.c_str());
        return ReadFile(page);
    }
    OnloadProbe ProbeBodyOnload(const char* page) { return ::ProbeBodyOnload(streams.rdFile, page, &encoding); }
    PreloadProbe ProbeInstalledPreload(const char* page) {
        return ::ProbeInstalledPreload(streams.rdFile, page, &encoding);
    }
    RunStreams streams;
    std::unique_ptr<AddRun> run;
    TempNames removeNames{"deltov%d.tmp"};
    PageEncoding encoding;

    // Runs the tool with exit code exitCode; what it printed.
    std::string Batch(const ToolProfile& tool, int exitCode = 0) {
        std::string printed;
        {
            StdoutCapture capture;
            const int code = RunBatch(tool, nullptr, nullptr, SW_SHOWDEFAULT);
            printed = capture.Take();
            EXPECT_EQ(code, exitCode);
        }
        return printed;
    }

    ScriptedUi* ui = nullptr;
    ScratchDir dir;
};

// Each small page, as it declares itself under both code pages, and without its
// declaration under the code page of its own encoding: what every scanner finds.
TEST_F(PageEncodingTest, EveryScannerUnderEveryCodePage) {
    const std::string table = "\x95\\", list = "\x88\xEA\x97\x97";  // Shift-JIS "表", "一覧"
    struct Case {
        std::string fixture;
        int ownCodePage;
        Values links, images;
        OnloadProbe addProbe;
        PreloadProbe removeProbe;
    } cases[] = {
        {"utf8-comma-link.html", 0, {"p2.html"}, {}, OnloadProbe::None, PreloadProbe::None},
        {"utf8-body-class.html", 0, {"p2.html"}, {}, OnloadProbe::None, PreloadProbe::None},
        {"utf8-period-body.html", 0, {}, {}, OnloadProbe::None, PreloadProbe::None},
        {"utf8-quote.html", 0, {}, {"夏の写真あ", "b.png"}, OnloadProbe::None, PreloadProbe::None},
        {"utf8-comment.html", 0, {}, {"a.png"}, OnloadProbe::None, PreloadProbe::None},
        {"utf8-period-img.html", 0, {}, {"a.png", "b.png"}, OnloadProbe::None, PreloadProbe::None},
        {"utf8-added.html", 0, {}, {}, OnloadProbe::Found, PreloadProbe::OurBlock},
        {"sjis-sources.html", 932, {}, {table + "1.gif", list + table + ".gif", table + "x.gif"},
         OnloadProbe::None, PreloadProbe::None},
    };
    for (const Case& c : cases) {
        for (bool declared : {true, false}) {
            for (int codePage : {0, 932}) {
                if (!declared && codePage != c.ownCodePage) continue;  // read as the system's: as ever
                UseAnsiCodePage(codePage);
                const std::string text = declared ? Fixture(c.fixture) : Undeclared(Fixture(c.fixture));
                SCOPED_TRACE(c.fixture + (declared ? "" : " without its declaration") + " under " +
                             std::to_string(codePage));
                const std::string page = Page(text);
                EXPECT_EQ(Links(page), c.links);
                EXPECT_EQ(Images(page), c.images);
                EXPECT_EQ(ProbeBodyOnload(page.c_str()), c.addProbe);
                EXPECT_EQ(ProbeInstalledPreload(page.c_str()), c.removeProbe);
                if (c.addProbe == OnloadProbe::None) {
                    EXPECT_EQ(Rewritten(page, true), Added(text));
                    EXPECT_EQ(Rewritten(page, false), BackWithSeparator(text));
                } else {
                    EXPECT_EQ(Rewritten(page, false), Removed(text));
                }
            }
        }
    }
}

// A block in front of a body tag that comes before the page's encoding declaration
// would push the declaration along, out of the bytes where browsers look for it:
// such a tag is left as it is.
TEST_F(PageEncodingTest, NothingWrittenBeforeTheDeclaration) {
    const std::string late = "<body class=early>\n<meta charset=\"utf-8\">\n";
    struct Case {
        std::string page, written;
    } cases[] = {
        {late, late},
        {late + "<body>", late + "\r\n" + kBlock + "<body" + kAttr + ">"},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><body>", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" + kBlock +
                                                             "<body" + kAttr + ">"},
        {"<body>" + std::string(1100, ' ') + "<meta charset=utf-8>",
         "\r\n" + kBlock + "<body" + kAttr + ">" + std::string(1100, ' ') + "<meta charset=utf-8>"},
        // Such a tag is taken whole: a body tag inside its quoted value is its text.
        {"<body='><meta charset=SJIS><body'", "<body='><meta charset=SJIS><body'"},
        // A meta inside a quoted value declares nothing, for browsers as for the tools.
        {"<body title='><meta charset=utf-8>'><body>", "\r\n" + kBlock + "<body title='><meta charset=utf-8>'" +
                                                           kAttr + ">\r\n" + kBlock + "<body" + kAttr + ">"},
        // The separator would end a declaration's value that the page leaves running,
        // and the page written would name an encoding that the page does not.
        {"<meta charset=SJIS<body>", "<meta charset=SJIS<body>"},
        {"<p><meta charset=Shift_JIS<body class=a>", "<p><meta charset=Shift_JIS<body class=a>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Rewritten(Page(c.page), true), c.written) << c.page;
}

std::string ShiftJisToUtf8(const std::string& text) {
    const iconv_t cd = iconv_open("UTF-8", "CP932");
    std::string out(text.size() * 3 + 1, '\0');
    char* in = const_cast<char*>(text.data());
    char* dst = out.data();
    std::size_t inLeft = text.size(), outLeft = out.size();
    const bool whole = iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return whole ? out : "";
}

// UTF-8 copies of pages of a Japanese manual, their meta saying UTF-8, give the same
// links, images and output on a Japanese system as on any other.
TEST_F(PageEncodingTest, Utf8CopiesOfShiftJisPages) {
    const std::filesystem::path manual = std::filesystem::path(TOVARINE_CORPUS) / "sjis/teraterm-ja";
    ASSERT_TRUE(std::filesystem::is_directory(manual)) << "no corpus at " << manual;
    int pages = 0, links = 0;
    std::vector<std::filesystem::path> paths;
    for (const char* part : {"about", "reference", "setup"})
        for (const auto& entry : std::filesystem::directory_iterator(manual / part))
            if (entry.path().extension() == ".html") paths.push_back(entry.path());
    for (const std::filesystem::path& path : paths) {
        std::string text = ShiftJisToUtf8(ReadFile(path.string()));
        const std::size_t charset = text.find("charset=Shift_JIS");
        if (text.empty() || charset == std::string::npos) continue;
        text.replace(charset, 17, "charset=UTF-8");
        SCOPED_TRACE(path.string());
        const std::string page = Page(text);
        struct Found {
            Values links, images;
            std::string output;
        } found[2];
        for (int i = 0; i < 2; ++i) {
            UseAnsiCodePage(i == 0 ? 0 : 932);
            found[i].links = Links(page);
            found[i].images = Images(page);
            found[i].output = Rewritten(page, true);
            WriteFile(page, text);
        }
        EXPECT_EQ(found[1].links, found[0].links);
        EXPECT_EQ(found[1].images, found[0].images);
        EXPECT_EQ(found[1].output, found[0].output);
        ++pages;
        links += static_cast<int>(found[0].links.size());
    }
    EXPECT_GT(pages, 35);
    EXPECT_GT(links, 500);
}

// Pages in UTF-16 or ISO-2022-JP are left alone by both tools with a word on standard
// output, without a box; a next page in such an encoding is as good as missing.
TEST_F(PageEncodingTest, PagesNoScannerCanRead) {
    const std::string utf16(std::string("\xFF\xFE<\0b\0o\0d\0y\0 \0o\0n\0l\0o\0a\0d\0=\0x\0>\0", 30));
    const std::string jis = "<meta charset=iso-2022-jp><body onLoad=\"preloadNext()\">\x1b$B$\"\x1b(B";
    const std::string linked = "<body><a href=\"next.html\">n</a>";
    const std::string added = kBlock + "<body onLoad=\"preloadNext()\">";
    struct Case {
        const ToolProfile* tool;
        std::string page, why, other, otherLine;
    } cases[] = {
        {&kAddTool, utf16, "UTF-16", linked, "  [2/2] other.html -> next.html (1 img)  : OK."},
        {&kAddTool, jis, "ISO-2022-JP", linked, "  [2/2] other.html -> next.html (1 img)  : OK."},
        {&kRemoveTool, utf16, "UTF-16", added, "  [2/2] other.html : OK."},
        {&kRemoveTool, jis, "ISO-2022-JP", added, "  [2/2] other.html : OK."},
    };
    for (const Case& c : cases) {
        SetUp();
        WriteFile(dir / "page.html", c.page);
        WriteFile(dir / "other.html", c.other);
        WriteFile(dir / "next.html", "<img src=a.gif>");
        WriteFile(dir / "a.gif", "GIF89a");
        SetCommandLine("tool " + (dir / "page.html") + " " + (dir / "other.html"));
        EXPECT_EQ(Batch(*c.tool, 1), dir / "page.html" + " : " + c.why +
                                      " page, not converted.\n1 converted, 1 not converted (1 refused encoding).\n");
        EXPECT_NE(ui->log.find("  [1/2] page.html : " + c.why + " page (no convert)\r\n" + c.otherLine),
                  std::string::npos) << ui->log;
        EXPECT_TRUE(ui->boxes.empty());
        EXPECT_EQ(ReadFile(dir / "page.html"), c.page);
    }

    // The next page: the "Not found" box, its OK goes on with the batch.
    for (const std::string& next : {utf16, jis}) {
        SetUp();
        WriteFile(dir / "page.html", linked);
        WriteFile(dir / "next.html", next);
        SetCommandLine("tool " + (dir / "page.html"));
        ui->answers = {IDOK};
        EXPECT_EQ(Batch(kAddTool), dir / "next.html" + " : " + (next == jis ? "ISO-2022-JP" : "UTF-16") +
                                      " page, not read.\n0 converted, 1 not converted (1 no next page).\n");
        ASSERT_EQ(ui->boxes.size(), 1u);
        EXPECT_NE(ui->boxes[0].text.find("Not found: next.html file."), std::string::npos);
        EXPECT_NE(ui->log.find("  page.html -> next.html  (no convert)\r\n\r\n0 converted, 1 not converted (1 no "
                               "next page).\r\ndone."),
                  std::string::npos)
            << ui->log;
        EXPECT_EQ(ReadFile(dir / "page.html"), linked);
    }
}

// The batch hands the next page's encoding to the rewrite: sources of a Shift-JIS
// page go as they are into a page of the same encoding, and by their code points into
// a page of another.
TEST_F(PageEncodingTest, NextPageEncodingReachesTheBlock) {
    const std::string next = "<meta charset=shift_jis><img src=\"\x95\\1.gif\">";
    struct Case {
        std::string page;
        int codePage;
        std::string source;
    } cases[] = {
        {"<meta charset=Shift_JIS><body><a href=next.html>n</a>", 0, "\x95\\1.gif"},
        {"<body><a href=next.html>n</a>", 932, "\x95\\1.gif"},
        {"<body><a href=next.html>n</a>", 0, "\\u88681.gif"},
        {"<meta charset=utf-8><body><a href=next.html>n</a>", 932, "\\u88681.gif"},
    };
    for (const Case& c : cases) {
        SetUp();
        UseAnsiCodePage(c.codePage);
        WriteFile(dir / "page.html", c.page);
        WriteFile(dir / "next.html", next);
        ASSERT_EQ(ConvertPage(*run, streams, (dir / "page.html").c_str(), AddPage{}, nullptr), AddResult::Rewritten)
            << c.page;
        EXPECT_NE(ReadFile(dir / "page.html").find("nextImg1.src=\"" + c.source + "\";"), std::string::npos)
            << c.page << " under " << c.codePage;
    }
}

// A meta past the first 1,024 bytes, read while the encoding is not yet known (no byte
// order mark, no declaration among those bytes), names the encoding a browser reads the
// page in: the next page's sources are read again in it; the page at hand, whose body
// tag and links were read in another, is left as it is with a line. A meta naming the
// encoding already used settles it, and one inside a comment names nothing.
TEST_F(PageEncodingTest, DeclarationPastTheFirstBlock) {
    const std::string late = Fixture("sjis-late-meta.html");
    const std::string filler(1100, ' ');
    const std::string linked = "<body><a href=next.html>n</a>";
    struct Case {
        std::string next;
        int codePage;
        std::string source;      // in the block of the page linking to it
        const char* encoding;    // the next page's, as the collector leaves it
    } cases[] = {
        {late, 0, "\\u8868n.gif", "Shift_JIS"},
        {late, 932, "\x95\\n.gif", ""},
        {filler + "<meta http-equiv=Content-Type content=\"text/html; charset=Shift_JIS\"><img src=\"\x95\\n.gif\">", 0,
         "\\u8868n.gif", "Shift_JIS"},
        // The first meta that names an encoding settles it.
        {filler + "<meta charset=windows-1252><meta charset=shift_jis><img src=\"\x95\\n.gif\">", 0,
         "\\u2022\\\\n.gif", "windows-1252"},
        {filler + "<meta charset=utf-8><meta charset=shift_jis><img src=\"\x95\\n.gif\">", 0, "\x95\\\\n.gif", ""},
        {filler + "<!-- <meta charset=shift_jis> --><img src=\"\x95\\n.gif\">", 0, "\x95\\\\n.gif", ""},
    };
    for (const Case& c : cases) {
        SetUp();
        UseAnsiCodePage(c.codePage);
        WriteFile(dir / "page.html", linked);
        WriteFile(dir / "next.html", c.next);
        const Values images = Images(dir / "next.html");
        EXPECT_EQ(images.size(), 1u) << c.next;
        EXPECT_STREQ(encoding.name, c.encoding) << c.next;
        ASSERT_EQ(ConvertPage(*run, streams, (dir / "page.html").c_str(), AddPage{}, nullptr), AddResult::Rewritten);
        EXPECT_NE(ReadFile(dir / "page.html").find("nextImg1.src=\"" + c.source + "\";"), std::string::npos)
            << c.next << " under " << c.codePage << "\n" << ReadFile(dir / "page.html");
    }

    // The page at hand declares Shift_JIS late: left alone under UTF-8, converted under 932.
    const std::string page = late + "<a href=next.html>n</a>";
    for (int codePage : {0, 932}) {
        SetUp();
        UseAnsiCodePage(codePage);
        WriteFile(dir / "page.html", page);
        WriteFile(dir / "next.html", "<img src=a.gif>");
        WriteFile(dir / "a.gif", "GIF89a");
        SetCommandLine("tool " + (dir / "page.html"));
        const std::string printed = Batch(kAddTool, codePage == 932 ? 0 : 1);
        if (codePage == 932) {
            EXPECT_NE(ReadFile(dir / "page.html"), page);
            continue;
        }
        EXPECT_NE(printed.find("    Encoding named only after the first 1,024 bytes (Shift_JIS), page left as it is : " +
                               dir / "page.html" + "\n"),
                  std::string::npos)
            << printed;
        EXPECT_NE(ui->log.find("Encoding named only after the first 1,024 bytes (Shift_JIS)"), std::string::npos)
            << ui->log;
        EXPECT_EQ(ReadFile(dir / "page.html"), page);
    }
}

}  // namespace
