// Faults injected into the file services and into the C library calls under the
// streams, through whole batches of both tools. Whatever fails, every page is either
// rewritten as it should be and reported " : OK.", or left as it was (or kept whole in
// a temporary copy whose path was printed) and reported " (no convert)"; the add
// tool stops its batch at a failed rewrite, the remove tool goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "driver.h"
#include "files.h"
#include "insert.h"
#include "posix.h"
#include "removal.h"
#include "scripted_ui.h"
#include "stdio_faults.h"

// Both tools' profiles have a header of the same name.
extern const ToolProfile kAddTool;
extern const ToolProfile kRemoveTool;

namespace {

const std::string kPage1 =
    "<html><head><title>one</title></head>\r\n<body bgcolor=white>\r\n"
    "<a href=\"next.html\">next</a>\r\n</body></html>\r\n";
const std::string kPage2 = "<html>\r\n<body>\r\n<a href=\"next.html\">next</a>\r\n</body></html>\r\n";
const std::string kNext = "<html><body><img src=\"a.gif\"><IMG SRC=b/c.gif></body></html>\r\n";

enum class Tool { Add, Remove };
enum class Batch { GoesOn, Stops };

// One fault, set up just before the batch runs; `converts` tells whether the first
// page is still rewritten in spite of it.
struct Fault {
    std::string name;
    std::function<void(FailingStdio&)> inject;
    bool converts;
    Batch batch;
};

class FaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUserLangID(0x0409);
        // What the tool writes when nothing fails.
        Run(Tool::Add, [](FailingStdio&) {});
        added1 = ReadFile(dir / "page1.html");
        added2 = ReadFile(dir / "page2.html");
        Run(Tool::Remove, [](FailingStdio&) {});
        removed1 = ReadFile(dir / "page1.html");
        removed2 = ReadFile(dir / "page2.html");
        ASSERT_NE(added1.find("preloadNext"), std::string::npos);
        ASSERT_EQ(removed2.find("preloadNext"), std::string::npos);
    }

    // Writes the site afresh and runs one tool over page1 and page2.
    void Run(Tool tool, const std::function<void(FailingStdio&)>& inject) {
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directory(dir.path());
        WriteFile(dir / "page1.html", tool == Tool::Add ? kPage1 : added1);
        WriteFile(dir / "page2.html", tool == Tool::Add ? kPage2 : added2);
        WriteFile(dir / "next.html", kNext);
        ui = &ScriptedUi::Install();
        ui->answers = {IDOK};
        ResetInsertState();
        ResetRemovalState();
        SetCommandLine("tool " + (dir / "page1.html") + " " + (dir / "page2.html"));
        StdoutCapture capture;
        {
            FailingStdio faults;
            inject(faults);
            RunBatch(tool == Tool::Add ? kAddTool : kRemoveTool, nullptr, nullptr, SW_SHOWDEFAULT);
            ClearFileFaults();
        }
        printed = capture.Take();
    }

    // The line that the batch wrote for a page, or "" when it did not reach it.
    std::string LineOf(const std::string& name) const {
        const std::size_t at = ui->log.find("  " + name);
        return at == std::string::npos ? "" : ui->log.substr(at, ui->log.find("\r\n", at) - at);
    }

    std::vector<std::string> TemporaryCopies() const {
        std::vector<std::string> copies;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().extension() == ".tmp") copies.push_back(entry.path().string());
        return copies;
    }

    // The promise of the whole batch, for a tool whose pages were `before` and would
    // become `after`.
    void CheckNothingLost(const Fault& f, const std::string (&before)[2], const std::string (&after)[2]) {
        SCOPED_TRACE(f.name);
        const std::string line1 = LineOf("page1.html"), now1 = ReadFile(dir / "page1.html");
        if (f.converts) {
            EXPECT_EQ(now1, after[0]);
            EXPECT_TRUE(line1.ends_with(" : OK.")) << line1;
        } else {
            EXPECT_TRUE(line1.ends_with(" (no convert)")) << line1;
            bool keptWhole = false;
            for (const std::string& copy : TemporaryCopies()) {
                EXPECT_EQ(ReadFile(copy), before[0]) << copy;
                keptWhole = keptWhole || printed.find(copy) != std::string::npos;
            }
            EXPECT_TRUE(now1 == before[0] || keptWhole) << "page1 lost bytes: " << now1;
        }
        const std::string now2 = ReadFile(dir / "page2.html");
        if (f.batch == Batch::Stops) {
            EXPECT_EQ(LineOf("page2.html"), "");
            EXPECT_EQ(now2, before[1]);
            EXPECT_TRUE(ui->log.ends_with("canceled.\r\n"));
        } else {
            EXPECT_TRUE(LineOf("page2.html").ends_with(" : OK."));
            EXPECT_EQ(now2, after[1]);
            EXPECT_TRUE(ui->log.ends_with("done.\r\n"));
        }
    }

    // Every single write of the first page's rewrite fails in turn.
    static std::vector<Fault> EveryWrite(std::size_t written, Batch batch) {
        std::vector<Fault> faults;
        for (std::size_t n = 0; n < written; ++n)
            faults.push_back({"write " + std::to_string(n) + " fails",
                              [n](FailingStdio& s) { s.FailPutAfter(static_cast<long>(n)); }, false, batch});
        return faults;
    }

    // Every single read of the temporary copy (the nth file opened) fails in turn.
    static std::vector<Fault> EveryReadOfTheCopy(int nthOpen, std::size_t size, Batch batch) {
        std::vector<Fault> faults;
        for (std::size_t n = 0; n < size; ++n)
            faults.push_back({"read " + std::to_string(n) + " of the copy fails",
                              [nthOpen, n](FailingStdio& s) { s.FailGetAfter(nthOpen, static_cast<long>(n)); },
                              false, batch});
        return faults;
    }

    ScratchDir dir;
    ScriptedUi* ui = nullptr;
    std::string printed;
    std::string added1, added2, removed1, removed2;
};

TEST_F(FaultTest, AddTool) {
    std::vector<Fault> faults = {
        {"the copy fails", [](FailingStdio&) { FailFileCall(FileCall::Copy, 1); }, false, Batch::Stops},
        {"the probe cannot open the page", [](FailingStdio& s) { s.FailOpen(1); }, true, Batch::GoesOn},
        {"the links cannot be read", [](FailingStdio& s) { s.FailOpen(2); }, false, Batch::GoesOn},
        {"the copy cannot be opened", [](FailingStdio& s) { s.FailOpen(4); }, false, Batch::Stops},
        {"the page cannot be opened for writing", [](FailingStdio& s) { s.FailOpen(5); }, false, Batch::Stops},
        {"the probe gets no buffer", [](FailingStdio& s) { s.FailSetvbufAt(1); }, true, Batch::GoesOn},
        {"the copy's reader gets no buffer", [](FailingStdio& s) { s.FailSetvbufAt(2); }, true, Batch::GoesOn},
        {"the page's writer gets no buffer", [](FailingStdio& s) { s.FailSetvbufAt(3); }, false, Batch::Stops},
        {"the final flush fails", [](FailingStdio& s) { s.FailCloseOfWriteAt(1); }, false, Batch::Stops},
        {"every close fails", [](FailingStdio& s) { s.FailClose(); }, false, Batch::Stops},
        {"the copy cannot be deleted", [](FailingStdio&) { FailFileCall(FileCall::Delete, 1); }, true, Batch::GoesOn},
        {"the next page vanishes (OK)", [](FailingStdio&) { FailFileCall(FileCall::FindFirst, 3); }, false, Batch::GoesOn},
    };
    for (const Fault& f : EveryWrite(added1.size(), Batch::Stops)) faults.push_back(f);
    for (const Fault& f : EveryReadOfTheCopy(4, kPage1.size(), Batch::Stops)) faults.push_back(f);
    for (const Fault& f : faults) {
        Run(Tool::Add, f.inject);
        CheckNothingLost(f, {kPage1, kPage2}, {added1, added2});
    }
}

TEST_F(FaultTest, RemoveTool) {
    std::vector<Fault> faults = {
        {"the copy fails", [](FailingStdio&) { FailFileCall(FileCall::Copy, 1); }, false, Batch::GoesOn},
        {"the copy cannot be opened", [](FailingStdio& s) { s.FailOpen(2); }, false, Batch::GoesOn},
        {"the page cannot be opened for writing", [](FailingStdio& s) { s.FailOpen(3); }, false, Batch::GoesOn},
        {"the probe gets no buffer", [](FailingStdio& s) { s.FailSetvbufAt(1); }, true, Batch::GoesOn},
        {"the page's writer gets no buffer", [](FailingStdio& s) { s.FailSetvbufAt(3); }, false, Batch::GoesOn},
        {"the final flush fails", [](FailingStdio& s) { s.FailCloseOfWriteAt(1); }, false, Batch::GoesOn},
    };
    for (const Fault& f : EveryWrite(kPage1.size(), Batch::GoesOn)) faults.push_back(f);
    for (const Fault& f : EveryReadOfTheCopy(2, added1.size(), Batch::GoesOn)) faults.push_back(f);
    for (const Fault& f : faults) {
        Run(Tool::Remove, f.inject);
        CheckNothingLost(f, {added1, added2}, {removed1, removed2});
    }
}

// A preload block that never closes is copied from a second reading of the copy;
// when that reading cannot start, the page is put back instead of written short.
TEST(UnclosedBlockTest, CopyThatCannotBeReadAgain) {
    ScriptedUi::Install();
    ResetRemovalState();
    ScratchDir dir;
    const std::string page = dir / "page.html";
    const std::string text = "<p>\r\n<!-- Tovarine insert -->\r\n<script language=x>never closed";
    WriteFile(page, text);
    char out[260];
    StdoutCapture printed;
    {
        FailingStdio faults;
        faults.FailOpen(3);  // after the copy and the page, the copy again
        EXPECT_EQ(RemovePreload(out, page.c_str()), -7);
    }
    EXPECT_EQ(printed.Take(), "\nCannot open RD file : " + (dir / "deltov0.tmp") + "\n");
    EXPECT_EQ(ReadFile(page), text);
    EXPECT_FALSE(FileExists(dir / "deltov0.tmp"));
}

}  // namespace
