// Every file call of a whole batch of either tool fails in turn: the first, the
// second, ... call of each kind, once or from then on, until a run ends with no call
// failed. After each run no byte of any page is lost: a page reported " : OK." is
// rewritten as it should be; any other page is as it was, or kept whole in a
// temporary copy whose path was printed; and every temporary copy left holds a page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
        StdoutCapture capture;
        bool fired = false;
        {
            FaultPlan plan;
            if (fault != nullptr) plan.Fail(fault->kind, fault->nth, fault->repeat);
            RunBatch(tool == Tool::Add ? kAddTool : kRemoveTool, nullptr, nullptr, SW_SHOWDEFAULT);
            fired = plan.Fired();
        }
        printed = capture.Take();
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
// first asks for (FindRealName's own test fails it), and the seek, which only a tag
// or block reaching past a reader's block asks for (the test below fails it).
std::set<int> KindsOfABatch() {
    std::set<int> kinds;
    for (int k = 0; k < kSysCallKinds; ++k)
        if (static_cast<SysCall>(k) != SysCall::FindNext && static_cast<SysCall>(k) != SysCall::Seek) kinds.insert(k);
    return kinds;
}

TEST_F(FaultTest, AddTool) {
    const std::string original[] = {Page1(), kPage2};
    FailEveryCall(Tool::Add, original, added);
    EXPECT_EQ(failedKinds, KindsOfABatch());
}

TEST_F(FaultTest, RemoveTool) {
    FailEveryCall(Tool::Remove, added, removed);
    EXPECT_EQ(failedKinds, KindsOfABatch());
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
        "<p>\r\n<!-- Tovarine insert -->\r\n<script language=x>never closed" + std::string(3 * kStreamBuffer, 'x');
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
