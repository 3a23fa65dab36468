#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "command_line.h"
#include "console.h"
#include "driver.h"
#include "fault_plan.h"
#include "files.h"
#include "scripted_ui.h"

namespace {

// A tool whose probe and conversion answer from tables keyed by the argument.
std::map<std::string, bool> alreadyDone;
std::map<std::string, PageOutcome> convertResults;
std::vector<std::string> converted;
std::vector<std::string> dirs;

class TableTool : public ToolRun {
public:
    ProbeVerdict Probe(PageAtHand& page) override {
        const bool done = alreadyDone.count(page.path) && alreadyDone[page.path];
        return done ? ProbeVerdict::AlreadyDone : ProbeVerdict::Convert;
    }
    PageResult Convert(PageAtHand& page) override {
        PumpOneMessage(page.window);  // as the real conversions let the window answer while they read
        converted.push_back(page.path);
        dirs.push_back(page.dir);
        return convertResults.count(page.path) ? convertResults[page.path] : PageOutcome::Converted;
    }
};

std::unique_ptr<ToolRun> StartTableTool(const RunOptions&) { return std::make_unique<TableTool>(); }

ToolProfile TestTool() {
    return ToolProfile{
        .program = "testTool",
        .title = "testTool V1",
        .bannerWords = "TestTool V1",
        .startRun = StartTableTool,
        .caption = "Test caption",
        .alreadyDoneJa = "%s JA",
        .alreadyDoneEn = "%s : already.",
        .alreadyDoneCounted = "already",
        .alreadyDoneCountedJa = "already JA",
        .folderSkipsNeverDone = false,
        .separators = "\\/",
        .logo = nullptr,
    };
}

class DriverTest : public ::testing::Test {
protected:
    FlushesSkipped flushesSkipped;  // what is written is checked, not that it reached the disk
    void SetUp() override {
        ui = &ScriptedUi::Install();
        alreadyDone.clear();
        convertResults.clear();
        converted.clear();
        dirs.clear();
        SetUserLangID(0x0409);
    }
    int Run(const std::string& commandLine, const ToolProfile& tool = TestTool()) {
        SetCommandLine(commandLine);
        return RunBatch(tool, nullptr, nullptr, SW_SHOWDEFAULT);
    }
    static std::string Banner() {
        return "\r\n\r\n\r\n\r\n\r\nTestTool V1  (c) the Tovarine Lite authors \r\n";
    }
    ScriptedUi* ui;
};

TEST_F(DriverTest, NoFilesGivesBannerAndDone) {
    EXPECT_EQ(Run("tool"), 2);  // no page named: a usage error
    EXPECT_EQ(ui->log, Banner() + "\r\ndone.\r\n");  // nothing to count
    EXPECT_EQ(ui->windowTitle, "testTool V1");
    EXPECT_EQ(ui->windowStyle, 0x00CE0000u);
    EXPECT_EQ(ui->windowWidth, 384);
    EXPECT_EQ(ui->windowHeight, 272);
    ASSERT_GE(ui->sleeps.size(), 1u);
    EXPECT_EQ(ui->sleeps[0], 700u);
    EXPECT_EQ(ui->sleeps.size(), 21u);  // the pause, then 20 cycles of 50 ms
    EXPECT_EQ(ui->sleeps[1], 50u);
}

TEST_F(DriverTest, DirectoryHeadersAndResultWords) {
    convertResults["C:\\a\\y.htm"] = PageOutcome::NotConverted;
    // y.htm is not there: the run ends with 1.
    EXPECT_EQ(Run(R"(tool top.htm C:\a\x.htm C:\a\y.htm C:\b\z.htm C:\A\w.htm C:\a\v.htm)"), 1);
    EXPECT_EQ(ui->log, Banner() +
                           "  [1/6] top.htm : OK.\r\n"
                           "\r\nC:\\a\\ : \r\n  [2/6] x.htm : OK.\r\n  [3/6] y.htm (no convert)\r\n"
                           "\r\nC:\\b\\ : \r\n  [4/6] z.htm : OK.\r\n"
                           "\r\nC:\\A\\ : \r\n  [5/6] w.htm : OK.\r\n"
                           "\r\nC:\\a\\ : \r\n  [6/6] v.htm : OK.\r\n"
                           "\r\n5 converted, 1 not converted (1 not found).\r\ndone.\r\n");
}

// The window shows each line of the log as the terminal's copy has it, the result
// words whole; the log stays the window's after the run.
TEST_F(DriverTest, TheWindowShowsTheLog) {
    convertResults["b"] = PageOutcome::NotConverted;
    SetCommandLine("tool a b");
    LogConsole console;
    EXPECT_EQ(RunBatch(TestTool(), console, nullptr, nullptr, SW_SHOWDEFAULT), 1);  // b is not there
    EXPECT_EQ(ConsoleOf(console.window), &console);
    auto trimmed = [](std::string s) { return s.erase(s.find_last_not_of(' ') + 1); };
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = ui->log.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(trimmed(ui->log.substr(at, end - at)));
    ASSERT_EQ(lines.size(), 11u) << ui->log;
    EXPECT_EQ(lines[6], "  [1/2] a : OK.");
    EXPECT_EQ(lines[7], "  [2/2] b (no convert)");
    EXPECT_EQ(console.cursorRow, 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(trimmed(std::string(console.ring[console.top + i], kRowBytes)), lines[i]) << i;
}

// The log shows the stored name, on Linux the page's own; the conversion gets the page
// as given, and its folder.
TEST_F(DriverTest, StoredNamesAndThePageConverted) {
    ScratchDir dir;
    WriteFile(dir / "Index.htm", "x");
    EXPECT_EQ(Run("tool " + (dir / "Index.htm")), 0);
    EXPECT_NE(ui->log.find("  Index.htm : OK.\r\n"), std::string::npos) << ui->log;
    ASSERT_EQ(converted.size(), 1u);
    EXPECT_EQ(converted[0], dir / "Index.htm");
    EXPECT_EQ(dirs[0], dir.path() + "/");
}

TEST_F(DriverTest, EmptyArgumentAfterADirectory) {
    EXPECT_EQ(Run("tool d/a.htm  x"), 0);
    EXPECT_EQ(ui->log, Banner() + "\r\nd/ : \r\n  [1/3] a.htm : OK.\r\n\r\n : \r\n  [2/3]  : OK.\r\n  [3/3] x : OK.\r\n"
                               "\r\n3 converted, 0 not converted.\r\ndone.\r\n");
}

// A page that is not there shows the last part of its argument: in a batch the
// user can tell which one was missing. A page that is there shows its stored name.
TEST_F(DriverTest, NamesOfPagesThatAreNotThere) {
    ScratchDir dir;
    WriteFile(dir / "index.htm", "x");
    struct Case {
        std::string arg, line;
    } cases[] = {
        {"missing.htm", "  missing.htm (no convert)\r\n"},
        {"d/sub/gone.htm", "  gone.htm (no convert)\r\n"},
        {"C:\\web\\Gone.HTM", "  Gone.HTM (no convert)\r\n"},
        {"d/", "   (no convert)\r\n"},
        // One page exactly as given: no other case of its letters, no pattern.
        {dir / "INDEX.HTM", "  INDEX.HTM (no convert)\r\n"},
        {dir / "*.htm", "  *.htm (no convert)\r\n"},
        {dir / "index.ht?", "  index.ht? (no convert)\r\n"},
    };
    for (const Case& c : cases) {
        SetUp();
        convertResults[c.arg] = PageOutcome::NotConverted;
        EXPECT_EQ(Run("tool " + c.arg), 1);
        EXPECT_NE(ui->log.find("\r\n" + c.line), std::string::npos) << ui->log;
        EXPECT_NE(ui->log.find("(1 not found)"), std::string::npos) << ui->log;
    }
}

// Only a file of the disk is a page: a named pipe, a socket or a device given as one
// is left at once, never opened (a pipe's open would wait for a writer),
// with a line that says what it is; the next page is done.
TEST_F(DriverTest, NoFileOfTheDiskIsAPage) {
    ScratchDir dir;
    ASSERT_EQ(mkfifo((dir / "pipe.html").c_str(), 0600), 0);
    struct Case {
        std::string arg;
        const char* what;
    } cases[] = {
        {dir / "pipe.html", "a named pipe or socket"},
        {"/dev/null", "a device"},
    };
    for (const Case& c : cases) {
        SetUp();
        std::string printed;
        {
            StdoutCapture capture;
            EXPECT_EQ(Run("tool " + c.arg + " next.html"), 1);  // a page not found
            printed = capture.Take();
        }
        const std::string line = std::string("    Not a page, ") + c.what + " : " + c.arg;
        EXPECT_EQ(printed, line + "\n" + "1 converted, 1 not converted (1 not found).\n");
        // The log wraps the path at the window's edge.
        EXPECT_NE(ui->log.find(std::string(" (no convert)\r\n    Not a page, ") + c.what + " : "), std::string::npos)
            << ui->log;
        EXPECT_EQ(converted, std::vector<std::string>{"next.html"});
    }
}

TEST_F(DriverTest, StopRule) {
    struct Case {
        PageOutcome second;
        std::vector<std::string> converted;
        const char* closing;  // with the count line before it: the pages after a stop were not reached
    } cases[] = {
        {PageOutcome::NotConverted, {"a", "b", "c"}, "2 converted, 1 not converted (1 not found).\r\ndone.\r\n"},
        {PageOutcome::StopBatch, {"a", "b"},
         "1 converted, 2 not converted (1 not found, 1 not reached).\r\ncanceled.\r\n"},
    };
    for (const Case& c : cases) {
        SetUp();
        convertResults["b"] = c.second;
        EXPECT_EQ(Run("tool a b c"), 1);  // b is not there, and the batch may stop
        EXPECT_EQ(converted, c.converted) << c.closing;
        EXPECT_NE(ui->log.find("  [1/3] a : OK.\r\n  [2/3] b (no convert)\r\n"), std::string::npos);
        const std::string tail = std::string("\r\n\r\n") + c.closing;
        EXPECT_EQ(ui->log.substr(ui->log.size() - tail.size()), tail) << c.closing;
    }
}

TEST_F(DriverTest, SkipBoxOkGoesOnCancelEndsWithOne) {
    ScratchDir dir;
    WriteFile(dir / "Page.htm", "x");
    const std::string page = dir / "Page.htm";
    alreadyDone[page] = true;
    ui->answers = {IDOK};
    EXPECT_EQ(Run("tool " + page + " next"), 0);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].text, "Page.htm : already.");
    EXPECT_EQ(ui->boxes[0].caption, "Test caption");
    EXPECT_EQ(ui->boxes[0].type, 0x00040041u);
    EXPECT_EQ(converted, (std::vector<std::string>{"next"}));
    EXPECT_NE(ui->log.find("  [1/2] Page.htm (no convert)\r\n"), std::string::npos);

    SetUp();
    alreadyDone["a"] = true;
    ui->answers = {IDCANCEL};
    EXPECT_EQ(Run("tool a b"), 1);
    EXPECT_TRUE(converted.empty());
    EXPECT_EQ(ui->log, Banner() + "  [1/2] a");  // no result word, no closing
    EXPECT_TRUE(ui->sleeps.empty());
}

TEST_F(DriverTest, LanguageChoosesTheMessage) {
    struct Case {
        LANGID lang;
        const char* text;
    } cases[] = {{0x0411, " JA"}, {0x0409, " : already."}, {0x0404, " : already."}, {0x0011, " : already."}};
    for (const Case& c : cases) {
        SetUp();
        SetUserLangID(c.lang);
        alreadyDone["a"] = true;
        ui->answers = {IDOK};
        Run("tool a");
        ASSERT_EQ(ui->boxes.size(), 1u);
        EXPECT_EQ(ui->boxes[0].text, c.text) << c.lang;
    }
}

// No limit of the tools' own stands below the system's: a page under a path of more
// than 259 bytes is converted; one past the system's limit (a name of more than
// NAME_MAX bytes, a path of PATH_MAX bytes or more) is left alone with a line that
// says why.
TEST_F(DriverTest, PathsAsLongAsTheSystemTakes) {
    // Run inside the scratch folder so that a 250-byte directory holds a real page.
    ScratchDir dir;
    const std::string nearDir(250, 'e');
    mkdir((dir / nearDir).c_str(), 0755);
    WriteFile(dir / (nearDir + "/abcdefghij.htm"), "x");
    char* cwd = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    const std::string longName(NAME_MAX + 1, 'd');
    std::string deep;
    while (deep.size() < PATH_MAX) deep += std::string(200, 'f') + "/";
    const int code = Run("tool " + longName + "/a.htm " + deep + "b.htm " + nearDir + "/abcdefghij.htm ok.htm");
    ASSERT_EQ(chdir(cwd), 0);
    free(cwd);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(converted, (std::vector<std::string>{nearDir + "/abcdefghij.htm", "ok.htm"}));
    for (const std::string& page : {longName + "/a.htm", deep + "b.htm"}) {
        const std::string name = page.substr(page.rfind('/') + 1);
        const std::size_t line = ui->log.find("] " + name + " (no convert)\r\n");
        ASSERT_NE(line, std::string::npos) << name;
        // the next line of the log, under the page's
        EXPECT_LT(ui->log.find("Path too long for the system : " + page.substr(0, 30), line), line + 40) << name;
    }
}

TEST_F(DriverTest, ClosingWaitKeys) {
    struct Case {
        std::vector<ScriptedUi::Timed> input;
        std::string tail;
        std::size_t sleeps;
    } cases[] = {
        {{{0, WM_CHAR, 't'}}, "done.\r\n[T] pushed.\r\n", 21},
        {{{0, WM_CHAR, 'C'}}, "done.\r\n[C] pushed.\r\n", 21},
        {{{0, WM_CHAR, 'x'}}, "done.\r\n", 21},
        {{{0, WM_CHAR, 27}}, "done.\r\n", 1},       // Escape during the batch
        {{{900, WM_CHAR, 27}}, "done.\r\n", 5},     // Escape in the fifth cycle
        {{{0, WM_CLOSE, 0}}, "done.\r\n", 1},       // close request during the batch
        {{{750, WM_CLOSE, 0}}, "done.\r\n", 3},     // seen in the second cycle
        {{{800, WM_CHAR, 'T'}, {900, WM_CHAR, 't'}}, "done.\r\n[T] pushed.\r\n[T] pushed.\r\n", 21},
    };
    for (const Case& c : cases) {
        SetUp();
        ui->pending = c.input;
        EXPECT_EQ(Run("tool a"), 0);
        EXPECT_EQ(ui->log.substr(ui->log.size() - c.tail.size()), c.tail);
        EXPECT_EQ(ui->sleeps.size(), c.sleeps) << c.tail;
    }
}

// "U" paints at once and "I" asks for a repaint, which the next cycle serves: each
// gives one paint more than a key that does nothing.
TEST_F(DriverTest, KeysIAndURepaint) {
    auto paintsWithKey = [this](WPARAM key) {
        SetUp();
        ui->pending = {{750, WM_CHAR, key}};
        Run("tool");
        return ui->paints;
    };
    const int none = paintsWithKey('x');
    for (WPARAM key : {'u', 'U', 'i', 'I'}) EXPECT_EQ(paintsWithKey(key), none + 1) << char(key);
}

TEST_F(DriverTest, RegistrationFailureEndsQuietly) {
    ToolProfile tool = TestTool();
    EXPECT_EQ(Run("tool a", tool), 0);
    ScriptedUi& second = ScriptedUi::Install();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ConsoleWindowProc;
    wc.lpszClassName = tool.title;
    RegisterClassA(&wc);  // taken already
    EXPECT_EQ(Run("tool a", tool), 0);
    EXPECT_EQ(second.log, "");
    EXPECT_EQ(second.windowTitle, "");
}

}  // namespace

namespace {

// The order a file manager lists names in: digits by their value, letters in any case
// alike; names alike but for that still in one order.
TEST(NaturalOrder, AsAFileManagerListsNames) {
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {
        {"p2.html", "p10.html"},     {"p9.html", "p10.html"},     {"p1.html", "p1a.html"},
        {"a.html", "B.html"},        {"B.html", "c.html"},        {"index.html", "p1.html"},
        {"p02.html", "p3.html"},     {"p02.html", "p2.html"},     {"P1.html", "p1.html"},
        {"s2", "s10"},               {"s10", "Sub"},              {"img9x", "img10"},
        {"2026-1-9.html", "2026-1-10.html"}, {"page.html", "page1.html"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(NaturalLess(c.before, c.after)) << c.before << " before " << c.after;
        EXPECT_FALSE(NaturalLess(c.after, c.before)) << c.after << " after " << c.before;
    }
    EXPECT_FALSE(NaturalLess("p1.html", "p1.html"));
}

// Options stand anywhere before "--"; "-" alone and everything after "--" are names;
// the first option the tools do not know is kept for the usage error.
TEST(ReadCommandLine, OptionsOperandsAndTheFirstUnknownOption) {
    struct Case {
        ArgList args;
        bool dryRun;
        std::vector<std::string> operands;
        std::string unknown;
    } cases[] = {
        {{"tool", "a.html", "site"}, false, {"a.html", "site"}, ""},
        {{"tool", "-n", "a.html"}, true, {"a.html"}, ""},
        {{"tool", "a.html", "--dry-run"}, true, {"a.html"}, ""},
        {{"tool", "--", "-n", "--x"}, false, {"-n", "--x"}, ""},
        {{"tool", "-", "a.html"}, false, {"-", "a.html"}, ""},
        {{"tool", "-r", "a.html", "--dryrun"}, false, {"a.html"}, "-r"},
        {{"tool", "-nr", "a.html"}, false, {"a.html"}, "-nr"},
        {{"tool"}, false, {}, ""},
    };
    for (const Case& c : cases) {
        const CommandLine line = ReadCommandLine(c.args);
        EXPECT_EQ(line.options.dryRun, c.dryRun) << c.args.size();
        EXPECT_EQ(line.operands, c.operands);
        EXPECT_EQ(line.unknownOption, c.unknown);
    }
}

// A folder's pages: its own in natural order, then each subfolder's; no hidden folder,
// no link to a folder, no file but .html and .htm; a folder without pages stands as
// itself, for the driver to report; every page knows the folder given as its site root.
TEST(PagesOf, AFolderStandsForItsPages) {
    ScratchDir dir;
    for (const char* folder : {"site", "site/s2", "site/s2/t", "site/s10", "site/.git", "other", "empty"})
        MakeDirectory(dir / folder);
    for (const char* name : {"site/p10.html", "site/p2.html", "site/a.htm", "site/notes.txt", "site/UP.HTML",
                             "site/s2/b.html", "site/s2/t/c.html", "site/s10/d.html", "site/.git/e.html",
                             "other/f.html", "alone.html"})
        WriteFile(dir / name, "x");
    ASSERT_EQ(symlink((dir / "other").c_str(), (dir / "site/linked").c_str()), 0);
    const std::string site = dir / "site/";
    std::vector<std::string> paths, roots;
    for (const GivenPage& page : PagesOf({dir / "alone.html", dir / "site", dir / "empty"})) {
        paths.push_back(page.path);
        roots.push_back(page.siteRoot);
    }
    EXPECT_EQ(paths, (std::vector<std::string>{dir / "alone.html", site + "a.htm", site + "p2.html", site + "p10.html",
                                               site + "s2/b.html", site + "s2/t/c.html", site + "s10/d.html",
                                               dir / "empty"}));
    EXPECT_EQ(roots, (std::vector<std::string>{"", site, site, site, site, site, site, dir / "empty/"}));
}

TEST_F(DriverTest, AnUnknownOptionTouchesNothing) {
    EXPECT_EQ(Run("tool a -x b"), 2);
    EXPECT_TRUE(converted.empty());
    EXPECT_TRUE(ui->log.empty()) << ui->log;
    EXPECT_TRUE(ui->windowTitle.empty());
    EXPECT_TRUE(ui->boxes.empty());
}

// A dry run shows no box: its log says why a page is left, and that the others would
// be converted; its count line says that nothing changed.
TEST_F(DriverTest, ADryRunAsksNothing) {
    ScratchDir dir;
    WriteFile(dir / "set.htm", "x");
    WriteFile(dir / "page.htm", "x");
    alreadyDone[dir / "set.htm"] = true;
    EXPECT_EQ(Run("tool -n " + (dir / "set.htm") + " " + (dir / "page.htm")), 0);
    EXPECT_TRUE(ui->boxes.empty());
    EXPECT_NE(ui->log.find("  [1/2] set.htm (already) (no convert)\r\n  [2/2] page.htm : would convert.\r\n"),
              std::string::npos)
        << ui->log;
    EXPECT_NE(ui->log.find("\r\nDry run (no page changed): 1 converted, 1 not converted (1 already).\r\n"),
              std::string::npos) << ui->log;
}

}  // namespace
