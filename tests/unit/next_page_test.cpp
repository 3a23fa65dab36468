// The next page as a browser finds it: links looked up by their text in the page's
// encoding, the page's own rel="next", the links that are offered, and the next
// page's images that are not there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "collect.h"
#include "console.h"
#include "encoding.h"
#include "fault_plan.h"
#include "driver.h"
#include "files.h"
#include "insert.h"
#include "link_file.h"
#include "log_window.h"
#include "missing_images.h"
#include "next_page.h"
#include "scripted_ui.h"
#include "test_system.h"

extern const ToolProfile kAddTool;

namespace {

// Pages that name their next page in each way, and those whose naming does not count:
// p1.html is "<html><head>" head "</head><body>" body "</body>", beside a.html and
// p2.html.
struct RelNextPage {
    std::string head, body;
    bool ask;  // TOVARINE_NEXT=ask
    std::string log;
    std::size_t boxes;
};
const std::string kTwoLinks = "<a href=a.html>a</a> <a href=p2.html>2</a>";
const std::vector<RelNextPage>& RelNextPages() {
    const std::string& links = kTwoLinks;
    static const std::vector<RelNextPage> pages = {
        {"<link rel=\"next\" href=\"p2.html\">", links, false, " -> p2.html (rel=next) (1 img) ", 0},
        {"", "<a href=a.html>a</a> <a rel=\"next\" href=\"p2.html\">2</a>", false,
         " -> p2.html (rel=next) (1 img) ", 0},
        {"<LINK REL=Next HREF=p2.html>", links, false, " -> p2.html (rel=next) (1 img) ", 0},
        {"<link rel=\"prev next\" href=\"p2.html#top\">", links, false, " -> p2.html#top (rel=next) (1 img) ", 0},
        {"", links + "<map><area shape=rect rel=next href=p2.html></map>", false,
         " -> p2.html (rel=next) (1 img) ", 0},
        // The first that names a file counts.
        {"<link rel=next href=\"https://example.com/p2.html\"><link rel=next href=p2.html>", links, false,
         " -> p2.html (rel=next) (1 img) ", 0},
        {"<link rel=nextpage href=p2.html>", links, false, " -> a.html  -> p2.html (1 img) ", 2},
        {"<!-- <link rel=next href=p2.html> -->", links, false, " -> a.html  -> p2.html (1 img) ", 2},
        {"<script>document.write('<a rel=next href=p2.html>')</script>", links, false,
         " -> a.html  -> p2.html (1 img) ", 2},
        {"<link rel=next href=\"https://example.com/p2.html\">", links, false, " -> a.html  -> p2.html (1 img) ", 2},
        {"<link rel=next href=p9.html>", links, false, " -> a.html  -> p2.html (1 img) ", 2},
        {"<link rel=next href=p2.html>", links, true, " -> a.html  -> p2.html (1 img) ", 2},
        {"<link title=\"a>b\" rel=next href=p2.html>", links, false, " -> p2.html (rel=next) (1 img) ", 0},
        // A "<" inside a tag's name opens nothing.
        {"<title<link rel=next href=p2.html>", links, false, " -> a.html  -> p2.html (1 img) ", 2},
        {"</p<link rel=next href=p2.html>", links, false, " -> a.html  -> p2.html (1 img) ", 2},
    };
    return pages;
}

class NextPageTest : public ::testing::Test {
protected:
    FlushesSkipped flushesSkipped;
    void SetUp() override {
        ui = &ScriptedUi::Install();
        log.emplace();
        run = std::make_unique<AddRun>();
        probed = AddPage{};
        SetUserLangID(0x0409);
        unsetenv("TOVARINE_NEXT");
    }
    void TearDown() override {
        UseAnsiCodePage(0);
        unsetenv("TOVARINE_NEXT");
        SetUserLangID(0x0409);
    }
    // The probe's pass as the tool runs it before the conversion.
    int Probe(const std::string& name) {
        probed = ProbeAddPage(streams.rdFile, (dir / name).c_str());
        return Number(probed.onload);
    }
    void WritePages(const RelNextPage& c) {
        WriteFile(dir / "a.html", "<p>");
        WriteFile(dir / "p2.html", "<img src=b.gif>");
        WriteFile(dir / "b.gif", "GIF89a");
        WriteFile(dir / "p1.html", "<html><head>" + c.head + "</head><body>" + c.body + "</body>");
    }
    // The page converted after its probe, or alone when it had none; batchNext is the
    // path of the page given after it, or empty.
    int Convert(const std::string& name, const std::string& batchNext = "") {
        const int result = Number(ConvertPage(*run, streams, (dir / name).c_str(), probed, log->window(),
                                              batchNext.empty() ? nullptr : batchNext.c_str()));
        probed = AddPage{};
        return result;
    }
    ScriptedUi* ui;
    std::optional<LogWindow> log;
    ScratchDir dir;
    RunStreams streams;
    std::unique_ptr<AddRun> run;
    AddPage probed;
    const int* LinkOrder() const { return run->linkOrder; }
};

// A Shift_JIS page beside a file named in UTF-8, as Linux names it: found; the log
// shows the link in the system's encoding (UTF-8 here), the block keeps it as the page
// writes it.
TEST_F(NextPageTest, AShiftJisLinkFindsTheFileNamedInUtf8) {
    mkdir((dir / "\xE5\x86\x99").c_str(), 0755);
    WriteFile(dir / "\xE5\x86\x99/\xE8\xA1\xA8" "2.html", "<img src=a.gif>");
    WriteFile(dir / "\xE5\x86\x99/a.gif", "GIF89a");
    WriteFile(dir / "p1.html", "<meta charset=Shift_JIS><body><a href=\"\x8E\xCA/\x95\x5c" "2.html\">2</a>");
    EXPECT_EQ(Convert("p1.html"), 0);
    EXPECT_TRUE(ui->boxes.empty());
    EXPECT_EQ(ui->log, " -> \xE5\x86\x99/\xE8\xA1\xA8" "2.html (1 img) ");
    EXPECT_NE(ReadFile(dir / "p1.html").find("nextImg1.src=\"\x8E\xCA/a.gif\""), std::string::npos);
}

// Each page converted alone, and after the probe's pass as the tool converts it.
TEST_F(NextPageTest, RelNext) {
    for (const bool probed : {false, true})
    for (const RelNextPage& c : RelNextPages()) {
        SetUp();
        if (c.ask) setenv("TOVARINE_NEXT", "ask", 1);
        WritePages(c);
        ui->answers = {IDNO, IDYES};
        if (probed) Probe("p1.html");
        EXPECT_EQ(Convert("p1.html"), 0) << c.head << c.body;
        EXPECT_EQ(ui->log, c.log) << c.head << c.body;
        EXPECT_EQ(ui->boxes.size(), c.boxes) << c.head << c.body;
        EXPECT_NE(ReadFile(dir / "p1.html").find("nextImg1.src=\"b.gif\""), std::string::npos) << c.head;
        if (c.boxes == 0) {
            EXPECT_EQ(LinkOrder()[0], 0) << "the remembered position stays";
        }
    }
}

// The link limits do not hold for the page's own next page: it may be its only link,
// stand in the head, or come after the 62nd link.
TEST_F(NextPageTest, RelNextBeyondTheLinkLimits) {
    std::string many;
    for (int i = 0; i < 70; ++i) many += "<a href=a.html>a</a>";
    const std::string pages[] = {
        "<head><link rel=next href=\"sub/p2.html\"></head><body>",
        "<body>" + many + "<a rel=next href=\"sub/p2.html\">next</a>",
    };
    for (const std::string& page : pages) {
        SetUp();
        mkdir((dir / "sub").c_str(), 0755);
        WriteFile(dir / "a.html", "<p>");
        WriteFile(dir / "sub/p2.html", "<img src=b.gif>");
        WriteFile(dir / "sub/b.gif", "GIF89a");
        WriteFile(dir / "p1.html", page);
        EXPECT_EQ(Convert("p1.html"), 0) << page;
        EXPECT_TRUE(ui->boxes.empty());
        EXPECT_EQ(ui->log, " -> sub/p2.html (rel=next) (1 img) ");
        EXPECT_NE(ReadFile(dir / "p1.html").find("nextImg1.src=\"sub/b.gif\""), std::string::npos);
    }
}

// What the probe's pass reads of the link tags is what CollectLinks reads alone: over
// the pages above and over pages where a "<" in a quoted value opens nothing.
TEST_F(NextPageTest, TheProbesPassReadsTheLinkFactsThatCollectLinksReads) {
    struct Case {
        std::string head, body;
    };
    std::vector<Case> cases;
    for (const RelNextPage& c : RelNextPages()) cases.push_back({c.head, c.body});
    std::string many;
    for (int i = 0; i < 9; ++i) many += "<link rel=next href=p9.html>";
    const Case more[] = {
        {"", "<body title=\"<link rel=next href=p2.html>\">"},
        {"<body title=\"<x>\"><link rel=next href=p2.html>", ""},
        {"<link title=\"<!--\" rel=next href=a.html> --> <link rel=next href=p2.html>", ""},
        {"<a title='<b' rel=next href=p9.html> <a rel=next href=p2.html>", ""},
        {"<a title=\"next >\" rel=next href=p2.html>", ""},
        {"<body title=\"<x>\"><link rel=prev href=a.html>", ""},
        {many + "<link rel=next href=p2.html>", ""},
        {"<link rel=prev href=a.html>", ""},
        {"<a rel=previous href=a.html>", ""},
        {"<link rel=prev>", ""},
        {"<base href=sub/>", "<a href=a.html><img alt=\"Next\" src=n.gif></a> <a title=\"prev\" href=p2.html>x</a>"},
    };
    for (const Case& c : more) cases.push_back({c.head, c.body + kTwoLinks});
    for (const Case& c : cases) {
        SetUp();
        WritePages(RelNextPage{c.head, c.body, false, "", 0});
        const std::string where = c.head + c.body;
        EXPECT_EQ(Probe("p1.html"), 0) << where;
        char links[kLinkRows][kValueSize];
        LinkFacts alone;
        PageEncoding encoding;
        EXPECT_EQ(CollectLinks(streams.sourceFile, (dir / "p1.html").c_str(), links, &encoding, &alone),
                  probed.linksRead)
            << where;
        EXPECT_EQ(probed.facts.relNext, alone.relNext) << where;
        EXPECT_EQ(probed.facts.relPrevious, alone.relPrevious) << where;
        EXPECT_EQ(probed.facts.labels, alone.labels) << where;
        EXPECT_EQ(probed.facts.hasBase, alone.hasBase) << where;
        EXPECT_EQ(probed.facts.base, alone.base) << where;
    }
}

// The page given after this one in the batch is its next page, with no question, when
// the two link each way; the remembered position moves as if the link were accepted.
// A link one way (every slide's "First"), the page itself, TOVARINE_NEXT=ask and the
// page's own rel="next" leave it to the rules before.
TEST_F(NextPageTest, TheNextPageInTheBatch) {
    struct Case {
        std::string page, batchNext, back;  // p1.html; the path given after it; what that page holds
        bool ask;
        std::string log;
        std::size_t boxes;
        int front;  // the first entry of the link order after it
    } cases[] = {
        {"<a href=a.html>a</a> <a href=p2.html>2</a>", "p2.html", "<a href=p1.html>1</a>", false,
         " -> p2.html (in batch) (1 img) ", 0, 1},
        // Found as a link's file is found, and compared as the same file.
        {"<a href=a.html>a</a> <a href=\" ./p2.html#top \">2</a>", "sub/../p2.html", "<a href=\"p1.html?x\">1</a>",
         false, " ->  ./p2.html#top  (in batch) (1 img) ", 0, 1},
        {"<a href=a.html>a</a> <a href=p2.html>2</a> <a href=p2.html>2</a>", "p2.html",
         "<a href=a.html>a</a><a href=p1.html>1</a>", false, " -> p2.html (in batch) (1 img) ", 0, 1},
        // The page after it links to it, and it to that page, only one way.
        {"<a href=a.html>a</a> <a href=p2.html>2</a>", "p2.html", "<a href=a.html>a</a>", false,
         " -> a.html  -> p2.html (1 img) ", 2, 1},
        {"<a href=a.html>a</a> <a href=p2.html>2</a>", "a.html", "<a href=p1.html>1</a>", false,
         " -> a.html (in batch) (0 img) ", 0, 0},
        // The page itself is never its next page, nor offered.
        {"<a href=a.html>a</a> <a href=p1.html>1</a> <a href=p2.html>2</a>", "p1.html", "", false,
         " -> a.html  -> p2.html (1 img) ", 2, 2},
        {"<a href=a.html>a</a> <a href=p2.html>2</a>", "p2.html", "<a href=p1.html>1</a>", true,
         " -> a.html  -> p2.html (1 img) ", 2, 1},
        {"<link rel=next href=a.html><a href=a.html>a</a> <a href=p2.html>2</a>", "p2.html", "<a href=p1.html>1</a>",
         false, " -> a.html (rel=next) (0 img) ", 0, 0},
        {"<a href=a.html>a</a> <a href=p2.html>2</a>", "", "<a href=p1.html>1</a>", false,
         " -> a.html  -> p2.html (1 img) ", 2, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.ask) setenv("TOVARINE_NEXT", "ask", 1);
        mkdir((dir / "sub").c_str(), 0755);
        WriteFile(dir / "a.html", c.batchNext == "a.html" ? c.back : "<p>");
        WriteFile(dir / "p2.html", "<img src=b.gif>" + (c.batchNext == "a.html" ? std::string() : c.back));
        WriteFile(dir / "b.gif", "GIF89a");
        WriteFile(dir / "p1.html", "<body>" + c.page);
        ui->answers = {IDNO, IDYES};
        EXPECT_EQ(Convert("p1.html", c.batchNext.empty() ? "" : dir / c.batchNext), 0) << c.page << " " << c.back;
        EXPECT_EQ(ui->log, c.log) << c.page << " " << c.back;
        EXPECT_EQ(ui->boxes.size(), c.boxes) << c.page << " " << c.back;
        EXPECT_EQ(LinkOrder()[0], c.front) << c.page << " " << c.back;
    }
}

// The site's own navigation before the questions, each rule where it decides and where
// it must not: p1.html is converted beside a.html ("<p>" unless the case says) and
// p2.html ("<img src=b.gif>" and what the case says), answering No, then Yes.
TEST_F(NextPageTest, TheSitesOwnNavigationFirst) {
    struct Case {
        std::string page, a, p2, batchNext;
        bool ask;
        std::string log;
        std::size_t boxes;
    } cases[] = {
        // The labelled next link, over the page given after it that links each way.
        {"<a href=a.html>medium</a> <a href=p2.html>next</a>", "<a href=p1.html>small</a>", "", "a.html", false,
         " -> p2.html (labelled next) (1 img) ", 0},
        {"<a href=a.html><img src=n.gif alt=\"Next\"></a> <a href=p2.html>2</a>", "", "", "", false,
         " -> a.html (labelled next) (0 img) ", 0},
        // Labels that name two files decide nothing.
        {"<a href=a.html>Next</a> <a href=p2.html>next page</a>", "", "", "", false,
         " -> a.html  -> p2.html (1 img) ", 2},
        // The one link, labelled previous, to a page that links here: the end of the
        // series; asked for, it is taken.
        {"<a href=a.html>&laquo; Prev</a>", "<a href=p1.html>Next</a>", "", "", false, " (last page)", 0},
        // "Back" to an index that links to no slide but the first names no previous
        // page: the slide's photo, which leads on, is asked about.
        {"<a href=p2.html><img src=x.gif></a> <a href=a.html>Back</a>", "<a href=p0.html>start</a>", "", "", false,
         " -> p2.html  -> a.html (0 img) ", 2},
        {"<a href=a.html>&laquo; Prev</a>", "", "", "", true, " -> a.html (0 img) ", 0},
        // The page given after it, linked as the previous page, or linking back as to
        // its next page, is not its next page.
        {"<a href=a.html>back</a> <a href=p2.html>2</a>", "<a href=p1.html>1</a>", "", "a.html", false,
         " (last page)", 0},
        {"<a href=a.html>a</a> <a href=p2.html>2</a>", "", "<a href=p1.html>Next</a>", "p2.html", false,
         " -> a.html  -> p2.html (1 img) ", 2},
        // A page linked to whose rel="prev" names this one.
        {"<a href=a.html>a</a> <a href=p2.html><img src=r.gif></a>", "", "<link rel=prev href=p1.html>", "", false,
         " -> p2.html (rel=prev back) (1 img) ", 0},
        // Of two rel="next", the one whose page names this one as its previous page, or
        // the one the labelled next link names.
        {"<link rel=next href=a.html><link rel=next href=p2.html>", "", "<link rel=previous href=p1.html>", "", false,
         " -> p2.html (rel=next) (1 img) ", 0},
        {"<link rel=next href=a.html><link rel=next href=p2.html><a href=p2.html>Next</a>", "", "", "", false,
         " -> p2.html (rel=next) (1 img) ", 0},
        {"<link rel=next href=a.html><link rel=next href=p2.html>", "", "", "", false, " -> a.html (rel=next) (0 img) ",
         0},
        // A contents page: the first page of a series (a next page, no previous one)
        // whose navigation links back to it as to its index.
        {"<a href=a.html>A</a> <a href=p2.html>B</a>", "<a href=p2.html>Prev</a> <a href=p1.html>Index</a>",
         "<a href=p1.html>Index</a> <a href=a.html>Next</a>", "", false, " -> p2.html (contents) (1 img) ", 0},
        {"<a href=a.html>A</a> <a href=p2.html>B</a>", "<a href=p2.html>Prev</a> <a href=p1.html>Index</a>",
         "<a href=p1.html>note</a> <a href=a.html>Next</a>", "", false, " -> a.html  -> p2.html (1 img) ", 2},
        // Every rule off when asked for each page.
        {"<a href=a.html>a</a> <a href=p2.html>Next</a>", "", "", "", true, " -> a.html  -> p2.html (1 img) ", 2},
        // A blog's "Older posts" and "Newer posts" lead on or back as the blog runs:
        // the page given after it that links each way is asked about.
        {"<a href=a.html>&laquo; Older posts</a> <a href=p2.html>Newer posts &raquo;</a>", "",
         "<a href=p1.html>&laquo; Older posts</a>", "p2.html", false, " -> a.html  -> p2.html (1 img) ", 2},
        {"<a href=a.html>a</a> <a href=p2.html>Older posts</a>", "", "<a href=p1.html>Newer posts</a>", "p2.html",
         false, " -> a.html  -> p2.html (1 img) ", 2},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.ask) setenv("TOVARINE_NEXT", "ask", 1);
        WriteFile(dir / "a.html", c.a.empty() ? "<p>" : c.a);
        WriteFile(dir / "p2.html", "<img src=b.gif>" + c.p2);
        WriteFile(dir / "b.gif", "GIF89a");
        WriteFile(dir / "p1.html", "<html><body>" + c.page);
        ui->answers = {IDNO, IDYES};
        const std::string where = c.page + " | " + c.a + " | " + c.p2;
        EXPECT_EQ(Convert("p1.html", c.batchNext.empty() ? "" : dir / c.batchNext),
                  c.log == " (last page)" ? -3 : 0)
            << where;
        EXPECT_EQ(ui->log, c.log) << where;
        EXPECT_EQ(ui->boxes.size(), c.boxes) << where;
    }
}

// A page's links that name the same file are offered once, at the first position that
// names it; the remembered positions stay those of the page's links.
TEST_F(NextPageTest, EachFileOfferedOnce) {
    WriteFile(dir / "a.html", "<p>");
    WriteFile(dir / "p2.html", "<p>");
    WriteFile(dir / "p1.html",
              "<body><a href=a.html>a</a> <a href=p2.html>2</a> <a href=./a.html>a</a> <a href=\"a.html#top\">a</a> "
              "<a href=p3.html>3</a> <a href=p2.html>2</a>");
    ui->answers = {IDNO, IDYES};
    EXPECT_EQ(Convert("p1.html"), 0);
    ASSERT_EQ(ui->boxes.size(), 2u);
    EXPECT_EQ(ui->boxes[0].text, "Now setting: p1.html \r\nIs the next: a.html ?");
    EXPECT_EQ(ui->boxes[1].text, "Now setting: p1.html \r\nIs the next: p2.html ?");
    EXPECT_EQ((std::vector<int>(LinkOrder(), LinkOrder() + 7)), (std::vector<int>{1, 0, 2, 3, 4, 5, 6}));

    // Every one refused: each asked once, then the box that no next page was chosen.
    SetUp();
    ui->answers = {IDNO, IDNO, IDOK};
    EXPECT_EQ(Convert("p1.html"), -3);
    EXPECT_EQ(ui->boxes.size(), 3u);
    EXPECT_EQ(ui->log, " -> a.html  -> p2.html ");
}

// A page that names its previous page and no next page ends its series: no question,
// no box, no next page.
TEST_F(NextPageTest, TheLastPageOfASeries) {
    struct Case {
        std::string head, body;
        bool ask;
        bool last;  // else asked as ever
    } cases[] = {
        {"<link rel=\"prev\" href=\"a.html\">", kTwoLinks, false, true},
        {"<LINK REL=Previous HREF=a.html>", kTwoLinks, false, true},
        {"", kTwoLinks + "<a rel=\"up prev\" href=a.html>back</a>", false, true},
        {"<link rel=prev href=\"https://example.com/a.html\">", kTwoLinks, false, true},
        {"<link rel=prev href=a.html>", "", false, true},
        {"<link rel=prev href=a.html>", kTwoLinks, true, false},
        // A next page named, if not found, or the previous one not named.
        {"<link rel=prev href=a.html><link rel=next href=gone.html>", kTwoLinks, false, false},
        {"<link rel=prev>", kTwoLinks, false, false},
        {"<link rel=prevpage href=a.html>", kTwoLinks, false, false},
        {"<!-- <link rel=prev href=a.html> -->", kTwoLinks, false, false},
        {"<script>'<a rel=prev href=a.html>'</script>", kTwoLinks, false, false},
    };
    for (const bool probed : {false, true})
    for (const Case& c : cases) {
        SetUp();
        if (c.ask) setenv("TOVARINE_NEXT", "ask", 1);
        WritePages(RelNextPage{c.head, c.body, false, "", 0});
        ui->answers = {IDNO, IDYES};
        if (probed) Probe("p1.html");
        const std::string before = ReadFile(dir / "p1.html");
        if (c.last) {
            EXPECT_EQ(Convert("p1.html"), -3) << c.head << c.body;
            EXPECT_EQ(ui->log, " (last page)") << c.head << c.body;
            EXPECT_TRUE(ui->boxes.empty()) << c.head << c.body;
            EXPECT_EQ(ReadFile(dir / "p1.html"), before);
        } else {
            EXPECT_EQ(Convert("p1.html"), 0) << c.head << c.body;
            EXPECT_EQ(ui->boxes.size(), 2u) << c.head << c.body;
        }
    }
}

// A page whose one link is a blog's "Newer posts" or "Older posts" is asked about, not
// given that page: the last page of a blog's list links back by the same words. An
// unlabelled one link is taken as ever.
TEST_F(NextPageTest, OneLinkByDateIsAsked) {
    WriteFile(dir / "p2.html", "<img src=b.gif>");
    WriteFile(dir / "b.gif", "GIF89a");
    for (const char* link : {"Newer posts &raquo;", "&laquo; Older posts", "2"}) {
        SetUp();
        WriteFile(dir / "p1.html", std::string("<body><a href=p2.html>") + link + "</a>");
        ui->answers = {IDNO, IDOK};
        const bool asked = std::string(link) != "2";
        EXPECT_EQ(Convert("p1.html"), asked ? -3 : 0) << link;
        EXPECT_EQ(ui->boxes.size(), asked ? 2u : 0u) << link;
    }
}

// Links that cannot be a next page are not offered; the remembered positions stay the
// page's link positions.
TEST_F(NextPageTest, OnlyLinksThatCanBeANextPageAreOffered) {
    WriteFile(dir / "p2.html", "<p>");
    WriteFile(dir / "p1.html",
              "<body><a href=\"https://example.com/\">x</a> <a href=\"mailto:a@example.com\">m</a> "
              "<a href=\"#top\">t</a> <a href=\"\">e</a> <a href=\"gone.html\">g</a> <a href=\"p2.html\">2</a>");
    ui->answers = {IDYES};
    EXPECT_EQ(Convert("p1.html"), 0);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].text, "Now setting: p1.html \r\nIs the next: p2.html ?");
    EXPECT_EQ(ui->log, " -> p2.html (0 img) ");
    EXPECT_EQ((std::vector<int>(LinkOrder(), LinkOrder() + 7)), (std::vector<int>{5, 0, 1, 2, 3, 4, 6}));

    // Nothing left to offer: the box that says so, naming no link.
    SetUp();
    WriteFile(dir / "p3.html", "<body><a href=\"https://example.com/\">x</a> <a href=\"#top\">t</a>");
    ui->answers = {IDOK};
    EXPECT_EQ(Convert("p3.html"), -3);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].text, "No next page was chosen for p3.html.\r\nOK: go on; Cancel: stop the batch.");
}

// The next page's images that are not there: named under the page's line, on
// standard output and in the log.
TEST_F(NextPageTest, MissingImages) {
    mkdir((dir / "img").c_str(), 0755);
    WriteFile(dir / "here.gif", "GIF89a");
    WriteFile(dir / "img/here.gif", "GIF89a");
    WriteFile(dir / "a b.gif", "GIF89a");
    WriteFile(dir / "a&b.gif", "GIF89a");
    WriteFile(dir / "p2.html",
              "<img src=here.gif><img src=a.gif><img src=img/here.gif><img src=img/b.gif>"
              "<img src=\"https://example.com/c.gif\"><img src=/d.gif><img src=\"data:image/gif;base64,R0\">"
              "<img src=\"a%20b.gif\"><img src=\"a&amp;b.gif\"><img src=\"e%20f.gif\"><img src=\"#x\">");
    WriteFile(dir / "p1.html", "<body><a href=p2.html>2</a>");
    StdoutCapture printed;
    EXPECT_EQ(Convert("p1.html"), 0);
    const std::string line = "3 images of p2.html not found: a.gif, img/b.gif, e%20f.gif";
    EXPECT_EQ(printed.Take(), "    " + line + "\n");
    ConsoleWriteFailures(log->window(), streams.failures);
    EXPECT_EQ(ui->log, " -> p2.html (11 imgs) " + std::string("    ") + line + "\r\n");
}

TEST_F(NextPageTest, MissingImagesLine) {
    const char* one[] = {"a.gif"};
    const char* many[] = {"photos/2026/harbour-morning-01.jpg", "photos/2026/harbour-morning-02.jpg",
                          "photos/2026/harbour-morning-03.jpg"};
    char line[600];
    MissingImagesLine(line, sizeof line, 62, "p2.html", one, 1);
    EXPECT_STREQ(line, "1 image of p2.html not found: a.gif");
    MissingImagesLine(line, sizeof line, 62, "p2.html", one, 0);
    EXPECT_STREQ(line, "");
    // Cut where the row ends, with an ellipsis in the system's code page.
    MissingImagesLine(line, sizeof line, 62, "p2.html", many, 3);
    EXPECT_STREQ(line, "3 images of p2.html not found: photos/2026/harbour-morning-\xE2\x80\xA6");
    ASSERT_TRUE(UseAnsiCodePage(932));
    MissingImagesLine(line, sizeof line, 62, "p2.html", many, 3);
    EXPECT_STREQ(line, "3 images of p2.html not found: photos/2026/harbour-morning-0\x81\x63");
    // In Japanese where the boxes are, in code page 932 (ja_JP.SJIS, and ja_JP.UTF-8
    // shows it converted as it shows the boxes).
    SetUserLangID(0x0411);
    for (int codePage : {932, 0}) {
        ASSERT_TRUE(UseAnsiCodePage(codePage));
        MissingImagesLine(line, sizeof line, 62, "p2.html", one, 1);
        EXPECT_STREQ(line, "p2.html \x82\xcc\x89\xe6\x91\x9c 1 \x8c\xc2\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82"
                           "\xdc\x82\xb9\x82\xf1: a.gif");
        MissingImagesLine(line, sizeof line, 62, "p2.html", many, 3);
        EXPECT_EQ(std::string(line).substr(std::strlen(line) - 5), "mor\x81\x63") << line;
        EXPECT_EQ(std::strlen(line), 62u);
    }
}

// A manual made as LaTeX2HTML makes them, converted without a single answer, comes
// out as accepting each page's rel="next" link by hand does.
TEST_F(NextPageTest, AGeneratedManualWithoutAnAnswer) {
    const std::filesystem::path manual = std::filesystem::path(TOVARINE_FIXTURES) / "relnext";
    ASSERT_TRUE(std::filesystem::is_directory(manual)) << manual;
    std::vector<std::string> order = {"manual.html"};
    for (int i = 1; i <= 5; ++i) order.push_back("node" + std::to_string(i) + ".html");
    order.push_back("footnode.html");
    std::map<std::string, std::string> relNext;
    const std::regex tag("<LINK REL=\"next\" HREF=\"([^\"]+)\">");
    for (const std::string& page : order) {
        const std::string text = ReadFile((manual / page).string());
        std::smatch found;
        if (std::regex_search(text, found, tag)) relNext[page] = found[1];
    }
    ASSERT_EQ(relNext.size(), 5u);

    auto convert = [&](const ScratchDir& site, bool byHand) {
        std::filesystem::copy(manual, site.path(), std::filesystem::copy_options::recursive);
        SetUp();
        if (byHand) {
            setenv("TOVARINE_NEXT", "ask", 1);
            // Yes to the page's rel="next" link, No to every other; Cancel where none is left.
            ui->onBox = [&](const ShownBox& box) {
                const std::size_t now = box.text.find("Now setting: "), next = box.text.find("Is the next: ");
                if (now == std::string::npos || next == std::string::npos) return;
                const std::string page = box.text.substr(13, box.text.find(' ', 13) - 13);
                const std::string link = box.text.substr(next + 13, box.text.rfind(" ?") - next - 13);
                ui->answers.push_back(relNext.count(page) && relNext[page] == link ? IDYES : IDNO);
            };
        }
        std::string line = "tool";
        for (const std::string& page : order) line += " " + (site / page);
        SetCommandLine(line);
        RunBatch(kAddTool, nullptr, nullptr, SW_SHOWDEFAULT);
        unsetenv("TOVARINE_NEXT");
        return ui->log;
    };
    ScratchDir byItself, byHand;
    const std::string log = convert(byItself, false);
    const std::string askedLog = convert(byHand, true);
    EXPECT_NE(log.find("  [1/7] manual.html -> node1.html (rel=next) "), std::string::npos) << log;
    EXPECT_EQ(log.find("Is the next"), std::string::npos);
    for (const std::string& page : order) {
        const std::string text = ReadFile(byItself / page);
        EXPECT_EQ(text, ReadFile(byHand / page)) << page;
        if (relNext.count(page)) {
            EXPECT_NE(text.find("preloadNext"), std::string::npos) << page;
        }
    }
}

}  // namespace
