// Whole batches of both tools over small sites: the line that each page gets, and
// that a page the rewrite left as it was is no conversion, while the batch goes on.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "driver.h"
#include "fault_plan.h"
#include "files.h"
#include "insert.h"
#include "page_lock.h"
#include "posix.h"
#include "removal.h"
#include "scripted_ui.h"
#include "tag_pages.h"
#include "test_system.h"

// Both tools' profiles have a header of the same name.
extern const ToolProfile kAddTool;
extern const ToolProfile kRemoveTool;

namespace {

const std::string kBlock =
    "<!-- Tovarine insert -->\r\n<script language=\"Javascript\">\r\n<!-- \r\n"
    "function preloadNext()  {\r\n}\r\n// --></script>\r\n\r\n";

class BatchTest : public ::testing::Test {
protected:
    FlushesSkipped flushesSkipped;  // what is written is checked, not that it reached the disk
    void SetUp() override {
        SetUserLangID(0x0409);
        ui = &ScriptedUi::Install();
        WriteFile(dir / "next.html", "<img src=\"a.gif\">");
        WriteFile(dir / "a.gif", "GIF89a");
    }
    // Runs the tool over page.html and then other.html; its exit code is exitCode.
    void Run(const ToolProfile& tool, const std::string& page, const std::string& other, int exitCode = 0) {
        WriteFile(dir / "page.html", page);
        WriteFile(dir / "other.html", other);
        SetCommandLine("tool " + (dir / "page.html") + " " + (dir / "other.html"));
        EXPECT_EQ(RunBatch(tool, nullptr, nullptr, SW_SHOWDEFAULT), exitCode);
    }
    ScratchDir dir;
    ScriptedUi* ui = nullptr;
};

TEST_F(BatchTest, PagesLeftAsTheyWereAreNoConversion) {
    const std::string linked = "<body><a href=\"next.html\">n</a></body>";
    const std::string converted = kBlock + "<body onLoad=\"preloadNext()\">";
    struct Case {
        const ToolProfile* tool;
        std::string page, other;
        std::string lines;  // of page.html and other.html
        bool pageChanges;
        std::deque<int> answers;  // a page with nothing of ours is "already removed": OK skips it
    } cases[] = {
        {&kAddTool, "<p><a href=\"next.html\">n</a></p>", linked,
         "  [1/2] page.html -> next.html (1 img)  (no convert)\r\n  [2/2] other.html -> next.html (1 img)  : OK.\r\n",
         false, {}},
        {&kAddTool, "<!-- <body> --><a href=next.html>n</a>", linked,
         "  [1/2] page.html -> next.html (1 img)  (no convert)\r\n  [2/2] other.html -> next.html (1 img)  : OK.\r\n",
         false, {}},
        {&kAddTool, linked, linked,
         "  [1/2] page.html -> next.html (1 img)  : OK.\r\n  [2/2] other.html -> next.html (1 img)  : OK.\r\n", true, {}},
        {&kRemoveTool, "<body class=\"onload\">", converted,
         "  [1/2] page.html (no convert)\r\n  [2/2] other.html : OK.\r\n", false, {IDOK}},
        {&kRemoveTool, "<body onload=\"init()\">", converted,
         "  [1/2] page.html (no convert)\r\n  [2/2] other.html : OK.\r\n", false, {IDOK}},
        {&kRemoveTool, "<body onLoad=\"preloadNext()\">", converted,
         "  [1/2] page.html (no convert)\r\n  [2/2] other.html : OK.\r\n", false, {IDOK}},
        {&kRemoveTool, converted, converted, "  [1/2] page.html : OK.\r\n  [2/2] other.html : OK.\r\n", true, {}},
    };
    for (const Case& c : cases) {
        SetUp();
        ui->answers = c.answers;
        Run(*c.tool, c.page, c.other);
        EXPECT_NE(ui->log.find(c.lines), std::string::npos) << ui->log;
        EXPECT_TRUE(ui->log.ends_with("\r\ndone.\r\n")) << ui->log;
        EXPECT_EQ(ReadFile(dir / "page.html") != c.page, c.pageChanges) << c.page;
        EXPECT_FALSE(FileExists(dir / "addtov0.tmp") || FileExists(dir / "deltov0.tmp"));
    }
}

// Pages whose only body tag stands in a tag's name or after a quoted value that
// never closes have none: each is no conversion, and the page after it converts,
// in either code page.
TEST_F(BatchTest, NoBodyTagInATagNameOrAfterAQuoteThatNeverCloses) {
    const std::string link = "<a href=\"next.html\">n</a>";
    const std::string control = link + "<title>t</title><body>";
    for (const int codePage : {0, 932}) {
        if (!UseAnsiCodePage(codePage)) continue;
        for (const std::string& page : PagesWithoutBodyTag()) {
            SetUp();
            Run(kAddTool, link + page, control);
            EXPECT_NE(ui->log.find("  [1/2] page.html -> next.html (1 img)  (no convert)\r\n"
                                   "  [2/2] other.html -> next.html (1 img)  : OK.\r\n"),
                      std::string::npos)
                << codePage << " " << page << "\n" << ui->log;
            EXPECT_EQ(ReadFile(dir / "page.html"), link + page) << codePage << " " << page;
        }
    }
    UseAnsiCodePage(0);
}

// A link whose title holds ">" is read whole, as a browser reads it: the page has its
// next page, in either code page ("\x8e\x9f\x82\xd6" is a title in Shift_JIS, "次へ >",
// a label for the next page where the page is read in Shift_JIS).
TEST_F(BatchTest, ALinkWithAQuotedGreaterThanIsRead) {
    const std::string pages[] = {
        "<a title=\"next >\" href=\"next.html\">n</a><body>",
        "<a title=\"\x8e\x9f\x82\xd6 >\" href=\"next.html\">n</a><body>",
    };
    for (const int codePage : {0, 932}) {
        if (!UseAnsiCodePage(codePage)) continue;
        for (const std::string& page : pages) {
            SetUp();
            Run(kAddTool, page, page);
            const std::string how = page == pages[0] || codePage == 932 ? "(labelled next) " : "";
            EXPECT_NE(ui->log.find("  [1/2] page.html -> next.html " + how + "(1 img)  : OK.\r\n"
                                   "  [2/2] other.html -> next.html " + how + "(1 img)  : OK.\r\n"),
                      std::string::npos)
                << codePage << " " << page << "\n" << ui->log;
        }
    }
    UseAnsiCodePage(0);
}

// A page that another run holds is left to it, with a line that says so; the batch
// goes on, in both tools.
TEST_F(BatchTest, APageInUseByAnotherRunIsLeftAlone) {
    const std::string linked = "<body><a href=\"next.html\">n</a></body>";
    const std::string converted = kBlock + "<body onLoad=\"preloadNext()\">";
    struct Case {
        const ToolProfile* tool;
        std::string page;
        std::string lines;
    } cases[] = {
        {&kAddTool, linked,
         "  [1/2] page.html : in use by another run (no convert)\r\n  [2/2] other.html -> next.html (1 img)  : OK.\r\n"},
        {&kRemoveTool, converted,
         "  [1/2] page.html : in use by another run (no convert)\r\n  [2/2] other.html : OK.\r\n"},
    };
    for (const Case& c : cases) {
        SetUp();
        WriteFile(dir / "page.html", c.page);
        PageLock otherRun;
        ASSERT_EQ(otherRun.Take((dir / "page.html").c_str()), PageLock::Held);
        StdoutCapture printed;
        Run(*c.tool, c.page, c.page, 1);  // a page could not be written
        EXPECT_NE(ui->log.find(c.lines), std::string::npos) << ui->log;
        EXPECT_TRUE(ui->log.ends_with("\r\ndone.\r\n")) << ui->log;
        EXPECT_EQ(printed.Take(), "Page in use by another run : " + (dir / "page.html") +
                                      "\n1 converted, 1 not converted (1 in use).\n");
        EXPECT_EQ(ReadFile(dir / "page.html"), c.page);
        EXPECT_TRUE(ui->boxes.empty());
    }
}

// The count line before the closing line: one page of each outcome, in both tools.
TEST_F(BatchTest, TheCountsAtTheEnd) {
    const std::string utf16(std::string("\xFF\xFE<\0b\0o\0d\0y\0>\0", 14));
    struct Page {
        std::string name, text;
    };
    struct Case {
        const ToolProfile* tool;
        std::vector<Page> pages;  // in the order given; "missing.html" is not written
        std::deque<int> answers;
        std::string line, closing;
    } cases[] = {
        {&kAddTool,
         {{"conv.html", "<body><a href=next.html>n</a>"},
          {"set.html", "<body onload=x><a href=next.html>n</a>"},
          {"nolinks.html", "<body>"},
          {"missing.html", ""},
          {"inuse.html", "<body><a href=next.html>n</a>"},
          {"utf16.html", utf16},
          {"plain.html", "<p><a href=next.html>n</a>"},
          {"dead.html", "<body><a href=gone.html>n</a>"},
          {"after.html", "<body><a href=next.html>n</a>"}},
         {IDOK, IDCANCEL},
         "1 converted, 8 not converted (1 already set, 2 no next page, 1 not found, 1 in use, 1 refused encoding, "
         "1 unchanged, 1 not reached).",
         "canceled."},
        {&kRemoveTool,
         {{"conv.html", kBlock + "<body onLoad=\"preloadNext()\">"},
          {"done.html", "<body>"},
          {"missing.html", ""},
          {"inuse.html", kBlock + "<body onLoad=\"preloadNext()\">"},
          {"utf16.html", utf16},
          {"own.html", "<body onload=\"init()\">"}},
         {IDOK, IDOK},
         "1 converted, 5 not converted (2 already removed, 1 not found, 1 in use, 1 refused encoding).",
         "done."},
    };
    for (const Case& c : cases) {
        SetUp();
        std::string line = "tool";
        for (const Page& page : c.pages) {
            if (page.name != "missing.html") WriteFile(dir / page.name, page.text);
            line += " " + (dir / page.name);
        }
        PageLock otherRun;
        ASSERT_EQ(otherRun.Take((dir / "inuse.html").c_str()), PageLock::Held);
        ui->answers = c.answers;
        SetCommandLine(line);
        StdoutCapture printed;
        EXPECT_EQ(RunBatch(*c.tool, nullptr, nullptr, SW_SHOWDEFAULT), 1);  // pages failed
        EXPECT_TRUE(ui->log.ends_with("\r\n\r\n" + c.line + "\r\n" + c.closing + "\r\n")) << ui->log;
        EXPECT_TRUE(printed.Take().ends_with("\n" + c.line + "\n"));
    }
}

}  // namespace
