// Every file call of a whole batch of either tool fails in turn: the first, the
// second, ... call of each kind, once or from then on, until a run ends with no call
// failed. After each run no byte of any page is lost: a page reported " : OK." is
// rewritten as it should be; any other page is as it was, or kept whole in a
// temporary copy whose path was printed; and every temporary copy left holds a page
// and is named by a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "driver.h"
#include "fault_plan.h"
#include "files.h"
#include "insert.h"
#include "posix.h"
#include "removal.h"
#include "scripted_ui.h"
#include "streams.h"

// Both tools' profiles have a header of the same name.
extern const ToolProfile kAddTool;
extern const ToolProfile kRemoveTool;

namespace {

// page1 spans several blocks, so that reads and writes fail at block edges too.
std::string Page1() {
    std::string page = "<html><head><title>one</title></head>\r\n<body bgcolor=white>\r\n";
    for (int i = 0; page.size() < 2 * kStreamBuffer + 100; ++i) page += "<p>line " + std::to_string(i) + "</p>\r\n";
    return page + "<a href=\"next.html\">next</a>\r\n</body></html>\r\n";
}
const std::string kPage2 = "<html>\r\n<body>\r\n<a href=\"next.html\">next</a>\r\n</body></html>\r\n";
const std::string kNext = "<html><body><img src=\"a.gif\"><IMG SRC=b/c.gif></body></html>\r\n";
const char* const kPages[] = {"page1.html", "page2.html"};

enum class Tool { Add, Remove };

// How many files the process has open: a batch leaves as many open as it found.
long OpenFiles() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
}

struct Fault {
    SysCall kind;
    int nth;
    FaultPlan::Repeat repeat;
    std::string Name() const {
        return std::string(SysCallName(kind)) + " " + std::to_string(nth) +
               (repeat == FaultPlan::Once ? " once" : " from then on");
    }
};

class FaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUserLangID(0x0409);
        // What the tools write when nothing fails.
        const std::string original[] = {Page1(), kPage2};
        Run(Tool::Add, original, nullptr);
        for (int i = 0; i < 2; ++i) added[i] = ReadFile(dir / kPages[i]);
        Run(Tool::Remove, added, nullptr);
        for (int i = 0; i < 2; ++i) removed[i] = ReadFile(dir / kPages[i]);
        ASSERT_NE(added[0].find("preloadNext"), std::string::npos);
        ASSERT_EQ(removed[1].find("preloadNext"), std::string::npos);
    }

    // Writes the site afresh and runs one tool over page1 and page2 with the fault.
    // False when the fault never came, so that the batch ran clean.
    bool Run(Tool tool, const std::string (&pages)[2], const Fault* fault) {
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directory(dir.path());
        for (int i = 0; i < 2; ++i) WriteFile(dir / kPages[i], pages[i]);
        WriteFile(dir / "next.html", kNext);
        ui = &ScriptedUi::Install();
        ui->answers = {IDOK};
        SetCommandLine("tool " + (dir / kPages[0]) + " " + (dir / kPages[1]));
        bool fired = false;
        const long openFiles = OpenFiles();
        {
            StdoutCapture capture;
            {
                FaultPlan plan;
                if (fault != nullptr) plan.Fail(fault->kind, fault->nth, fault->repeat);
                RunBatch(tool == Tool::Add ? kAddTool : kRemoveTool, nullptr, nullptr, SW_SHOWDEFAULT);
                fired = plan.Fired();
            }
            printed = capture.Take();
        }
        EXPECT_EQ(OpenFiles(), openFiles) << "the batch left files open";
        return fired;
    }

    // The line that the batch wrote for the ith page, or "" when it did not reach it.
    // (The failure rows under a page's line are indented further.)
    std::string LineOf(int i) const {
        std::size_t at = 0;
        for (int line = 0; (at = ui->log.find("\r\n  ", at)) != std::string::npos; at += 2) {
            if (ui->log[at + 4] == ' ') continue;
            if (line++ == i) return ui->log.substr(at + 2, ui->log.find("\r\n", at + 2) - at - 2);
        }
        return "";
    }

    // The log with the rows that go on with a failure line joined to it again.
    static std::string Unwrapped(std::string log) {
        for (std::size_t at; (at = log.find("\r\n      ")) != std::string::npos;) log.erase(at, 8);
        return log;
    }

    std::vector<std::string> TemporaryCopies() const {
        std::vector<std::string> copies;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().extension() == ".tmp") copies.push_back(entry.path().string());
        return copies;
    }

    void CheckNothingLost(const std::string (&before)[2], const std::string (&after)[2]) {
        std::vector<std::string> copies = TemporaryCopies();
        for (const std::string& copy : copies) {
            const std::string kept = ReadFile(copy);
            EXPECT_TRUE(kept == before[0] || kept == before[1]) << copy << " holds no whole page";
            EXPECT_NE(printed.find(" : " + copy), std::string::npos) << copy << " is left unnamed";
        }
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(kPages[i]);
            const std::string line = LineOf(i), now = ReadFile(dir / kPages[i]);
            EXPECT_EQ(line.find("(-1 img)"), std::string::npos) << line;
            if (line.ends_with(" : OK.")) {
                EXPECT_EQ(now, after[i]) << line;
                continue;
            }
            if (line.empty()) {
                EXPECT_TRUE(ui->log.ends_with("canceled.\r\n"));
            }
            if (now == before[i]) continue;
            bool keptWhole = false;
            for (const std::string& copy : copies)
                keptWhole = keptWhole || (ReadFile(copy) == before[i] &&
                                          printed.find("is kept in : " + copy) != std::string::npos &&
                                          Unwrapped(ui->log).find("is kept in : " + copy) != std::string::npos);
            EXPECT_TRUE(keptWhole) << "the page lost bytes: " << now;
        }
    }

    // Each call of each kind fails in turn, through whole batches of the tool.
    void FailEveryCall(Tool tool, const std::string (&before)[2], const std::string (&after)[2]) {
        for (int k = 0; k < kSysCallKinds; ++k) {
            for (FaultPlan::Repeat repeat : {FaultPlan::Once, FaultPlan::FromThenOn}) {
                for (int nth = 1;; ++nth) {
                    const Fault fault{static_cast<SysCall>(k), nth, repeat};
                    SCOPED_TRACE(fault.Name());
                    if (!Run(tool, before, &fault)) break;
                    CheckNothingLost(before, after);
                    failedKinds.insert(k);
                }
            }
        }
    }

    ScratchDir dir;
    ScriptedUi* ui = nullptr;
    std::string printed;
    std::string added[2], removed[2];
    std::set<int> failedKinds;  // the kinds of call that the batch makes
};

// Every kind of call but the next match of a search, which only a directory matched
// first asks for (FindRealName's own test fails it); the remove tool never asks which
// file a name is, which the add tool does for the pages of its batch; and the seek,
// which only a tag or block reaching past a reader's block asks for (the tests below
// fail it).
std::set<int> KindsOfABatch(Tool tool) {
    std::set<int> kinds;
    for (int k = 0; k < kSysCallKinds; ++k) {
        const SysCall kind = static_cast<SysCall>(k);
        if (kind != SysCall::FindNext && kind != SysCall::Seek && (tool == Tool::Add || kind != SysCall::Identify))
            kinds.insert(k);
    }
    return kinds;
}

TEST_F(FaultTest, AddTool) {
    const std::string original[] = {Page1(), kPage2};
    FailEveryCall(Tool::Add, original, added);
    EXPECT_EQ(failedKinds, KindsOfABatch(Tool::Add));
}

TEST_F(FaultTest, RemoveTool) {
    FailEveryCall(Tool::Remove, added, removed);
    EXPECT_EQ(failedKinds, KindsOfABatch(Tool::Remove));
}

// Pages of the shapes where a tool reads part of a file again: a quote that never
// closes in a body tag (the look-ahead), a value quoted past the block read ahead (the
// reader goes back past its block), a page whose block would give it another encoding
// (written anew from its copy), a "<" in a link tag and in a body tag, and, for the
// remove tool, a preload block that never closes (copied from where it began).
std::vector<std::pair<std::string, std::string>> PagesReadAgain() {
    const std::string link = "<a href=\"next.html\">next</a>";
    return {
        {"page1.html", Page1()},
        {"quote.html", link + "\r\n<body>\r\n<body title=\"x>\r\n"},
        {"long.html", link + "\r\n<body title=\"" + std::string(kStreamBuffer + 100, 'x') + "\">text\r\n"},
        {"charset.html", link + "<meta charset=SJIS<body>\n"},
        {"lt-link.html", "<a href=\"next.html\" title=x<y>next</a>\r\n<body>\r\n"},
        {"lt-body.html", "<body class=a<b>\r\n<link rel=\"next\" href=\"next.html\">" + link + "\r\n"},
    };
}

// Each site of a batch that makes a file call fails in turn: the first call from it
// once, and every call from it from then on; and each site that a failure leads to
// (putting a page back) fails with that failure as well. Each page is then what a
// clean run writes, or as it was and its line followed by a failure line (or, after
// two failures, kept whole in its copy, which a failure line names).
class SiteFaultTest : public ::testing::Test {
protected:
    using Pages = std::vector<std::pair<std::string, std::string>>;
    using Faults = std::vector<std::pair<CallSite, FaultPlan::Repeat>>;

    void SetUp() override { SetUserLangID(0x0409); }

    // Writes the pages afresh and runs the tool over them with the faults; the sites
    // met. *fired: whether every fault came.
    std::vector<CallSite> Run(Tool tool, const Pages& pages, const Faults& faults, bool* fired = nullptr) {
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directory(dir.path());
        std::string line = "tool";
        for (const auto& [name, text] : pages) {
            WriteFile(dir / name, text);
            line += " " + (dir / name);
        }
        WriteFile(dir / "next.html", kNext);
        // The next page's images are there: no line says they are missing.
        WriteFile(dir / "a.gif", "");
        std::filesystem::create_directory(dir / "b");
        WriteFile(dir / "b/c.gif", "");
        ui = &ScriptedUi::Install();
        ui->answers = {IDOK, IDOK, IDOK, IDOK};
        SetCommandLine(line);
        std::vector<CallSite> sites;
        const long openFiles = OpenFiles();
        {
            StdoutCapture capture;
            {
                FaultPlan plan;
                plan.SkipFlushes();
                for (const auto& [site, repeat] : faults) plan.FailAt(site, 1, repeat);
                RunBatch(tool == Tool::Add ? kAddTool : kRemoveTool, nullptr, nullptr, SW_SHOWDEFAULT);
                if (fired != nullptr) *fired = plan.Fired();
                sites = plan.Sites();
            }
            printed = capture.Take();
        }
        EXPECT_EQ(OpenFiles(), openFiles) << "the batch left files open";
        return sites;
    }

    // The log's rows for the ith page: its line and the failure rows under it; "" when
    // the batch did not reach it.
    std::string RowsOf(int i) const {
        std::size_t at = 0;
        for (int line = 0; (at = ui->log.find("\r\n  ", at)) != std::string::npos; at += 2) {
            if (ui->log[at + 4] == ' ') continue;
            if (line++ != i) continue;
            std::size_t end = at + 2;
            while ((end = ui->log.find("\r\n", end)) != std::string::npos && ui->log.compare(end, 6, "\r\n    ") == 0)
                end += 2;
            return ui->log.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
        }
        return "";
    }

    void CheckPages(const Pages& before, const std::vector<std::string>& clean, bool twoFaults) {
        std::vector<std::string> copies;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().extension() == ".tmp") copies.push_back(entry.path().string());
        for (const std::string& copy : copies) {
            const std::string kept = ReadFile(copy);
            EXPECT_TRUE(std::any_of(before.begin(), before.end(), [&](const auto& page) { return page.second == kept; }))
                << copy << " holds no whole page";
            EXPECT_NE(printed.find(" : " + copy), std::string::npos) << copy << " is left unnamed";
        }
        for (std::size_t i = 0; i < before.size(); ++i) {
            SCOPED_TRACE(before[i].first);
            const std::string rows = RowsOf(static_cast<int>(i)), now = ReadFile(dir / before[i].first);
            if (now == clean[i]) continue;
            if (rows.empty()) {  // not reached: the batch stopped before it
                EXPECT_TRUE(ui->log.ends_with("canceled.\r\n"));
                EXPECT_EQ(now, before[i].second);
                continue;
            }
            // A failure line under the page's line, the reason in the line itself, or
            // the box that says the next page's file is not found, or that no link
            // could be taken (a link whose file the system could not tell is none).
            EXPECT_TRUE(rows.find(" (no convert)\r\n    ") != std::string::npos ||
                        rows.find(" : cannot be locked (no convert)") != std::string::npos ||
                        std::any_of(ui->boxes.begin(), ui->boxes.end(), [](const ShownBox& box) {
                            return box.text.starts_with("Not found: ") || box.text.starts_with("No next page was chosen");
                        }))
                << "no failure line: " << rows;
            if (now == before[i].second) continue;
            const bool keptWhole = twoFaults && std::any_of(copies.begin(), copies.end(), [&](const std::string& copy) {
                return ReadFile(copy) == before[i].second && printed.find("is kept in : " + copy) != std::string::npos;
            });
            EXPECT_TRUE(keptWhole) << "neither what a clean run writes nor the page as it was: " << now;
        }
    }

    // Fails every site in turn; the number of sites failed.
    int FailEverySite(Tool tool, const Pages& before) {
        const std::vector<CallSite> cleanSites = Run(tool, before, {});
        std::vector<std::string> clean;
        for (const auto& page : before) clean.push_back(ReadFile(dir / page.first));
        std::set<CallSite> known(cleanSites.begin(), cleanSites.end());
        std::vector<Faults> plans;
        for (const CallSite& site : cleanSites)
            for (FaultPlan::Repeat repeat : {FaultPlan::Once, FaultPlan::FromThenOn}) plans.push_back({{site, repeat}});
        for (std::size_t p = 0; p < plans.size(); ++p) {
            const Faults faults = plans[p];
            SCOPED_TRACE(std::string(SysCallName(faults.back().first.kind)) + " site, plan " + std::to_string(p));
            bool fired = false;
            const std::vector<CallSite> met = Run(tool, before, faults, &fired);
            EXPECT_TRUE(fired);
            CheckPages(before, clean, faults.size() > 1);
            for (const CallSite& site : met) {
                if (!known.insert(site).second || faults.size() > 1) continue;
                for (FaultPlan::Repeat repeat : {FaultPlan::Once, FaultPlan::FromThenOn}) {
                    Faults both = faults;
                    both.push_back({site, repeat});
                    plans.push_back(both);
                }
            }
        }
        return static_cast<int>(known.size());
    }

    ScratchDir dir;
    ScriptedUi* ui = nullptr;
    std::string printed;
};

TEST_F(SiteFaultTest, AddTool) {
    const int sites = FailEverySite(Tool::Add, PagesReadAgain());
    std::printf("add tool: %d call sites failed\n", sites);
}

TEST_F(SiteFaultTest, RemoveTool) {
    // The pages as the add tool writes them, and a preload block that never closes.
    Pages added = PagesReadAgain();
    Run(Tool::Add, added, {});
    for (auto& [name, text] : added) text = ReadFile(dir / name);
    added.push_back({"unclosed.html",
                     "<body onLoad=\"preloadNext()\">\r\n<!-- Tovarine insert -->\r\n<script>function preloadNext() never"});
    const int sites = FailEverySite(Tool::Remove, added);
    std::printf("remove tool: %d call sites failed\n", sites);
}

// The look-ahead of a quote that runs past the reader's block goes back by reading the
// copy again; when it cannot, the rewrite does not take the tag as ended (which would
// put the attribute inside the quote) but puts the page back.
TEST(ReadAgainTest, QuoteLookAheadThatCannotReadTheCopyAgain) {
    ScriptedUi::Install();
    ScratchDir dir;
    RunStreams streams;
    TempNames names("addtov%d.tmp");
    const std::string page = dir / "page.html", cur = dir.path() + "/";
    const std::string text = "<p>x</p>\r\n<body title=\"x>y\r\n" + std::string(3 * kStreamBuffer, 'y');
    WriteFile(page, text);
    StdoutCapture printed;
    {
        FaultPlan plan;
        plan.Fail(SysCall::Seek, 1);
        EXPECT_EQ(InsertPreload(streams, names, page.c_str(), cur.c_str(), PreloadSources{"", nullptr, 0, {}}),
                  AddResult::WriteFailed);
        EXPECT_TRUE(plan.Fired());
    }
    EXPECT_EQ(printed.Take(), "\nCannot read RD file : " + (dir / "addtov0.tmp") + "\n");
    EXPECT_EQ(ReadFile(page), text);
    EXPECT_FALSE(FileExists(dir / "addtov0.tmp"));
}

// A preload block that never closes is copied from where it began, which the reader
// of the copy goes back to; when it reaches past the reader's block, going back reads
// the copy again, and when that fails the page is put back instead of written short.
TEST(UnclosedBlockTest, CopyThatCannotBeReadAgain) {
    ScriptedUi::Install();
    ScratchDir dir;
    RunStreams streams;
    TempNames names("deltov%d.tmp");
    const std::string page = dir / "page.html";
    const std::string text =
        "<p>\r\n<!-- Tovarine insert -->\r\n<script language=x>function preloadNext() never closed" +
        std::string(3 * kStreamBuffer, 'x');
    WriteFile(page, text);
    StdoutCapture printed;
    {
        FaultPlan plan;
        plan.Fail(SysCall::Seek, 1);
        EXPECT_EQ(RemovePreload(streams, names, page.c_str()), RemoveResult::WriteFailed);
        EXPECT_TRUE(plan.Fired());
    }
    EXPECT_EQ(ReadFile(page), text);
    EXPECT_FALSE(FileExists(dir / "deltov0.tmp"));
}

}  // namespace
