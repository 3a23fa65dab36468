// While a page is scanned the window stays answered, yet the system is asked for a
// message only when one can be due: once per step while messages keep coming, and
// otherwise once a block of the page has gone by.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collect.h"
#include "console.h"
#include "files.h"
#include "insert.h"
#include "scripted_ui.h"
#include "streams.h"
#include "test_system.h"

namespace {

// About 1 MB of text and tags, with no body tag: every pass reads it to its end.
std::string MegabytePage() {
    std::string page;
    while (page.size() < (1 << 20)) page += "<p>Some text, <b>bold</b> and <i>not</i>.</p>\r\n";
    return page;
}

class PacerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui = &ScriptedUi::Install();
        UseAnsiCodePage(0);
        WriteFile(page, MegabytePage());
        // The reader's position at every look.
        ui->onLook = [this] { lookedAt.push_back(streams.rdFile.Position()); };
    }
    ScratchDir dir;
    RunStreams streams;
    PageEncoding encoding;
    const std::string page = dir / "page.html";
    ScriptedUi* ui = nullptr;
    std::vector<std::int64_t> lookedAt;
};

TEST_F(PacerTest, AQuietPageIsLookedAtOncePerBlock) {
    ProbeBodyOnload(streams.rdFile, page.c_str(), &encoding);
    const std::int64_t size = 1 << 20;
    EXPECT_LE(ui->looks, size / MessagePacer::kQuietBytes + 2);
    EXPECT_GE(ui->looks, size / MessagePacer::kQuietBytes);
    // No stretch of the page goes by without a look.
    for (std::size_t i = 1; i < lookedAt.size(); ++i)
        EXPECT_LE(lookedAt[i] - lookedAt[i - 1], MessagePacer::kQuietBytes + 16) << i;
}

TEST_F(PacerTest, AKeyTypedMidwayIsHandledWithinABlock) {
    const std::int64_t typedAt = 500001;
    std::int64_t handledAt = -1;
    ui->onLook = [&] {
        if (handledAt < 0 && streams.rdFile.Position() >= typedAt) {
            PostInputMessage(nullptr, WM_CHAR, 'k');
            handledAt = streams.rdFile.Position();
        }
    };
    ProbeBodyOnload(streams.rdFile, page.c_str(), &encoding);
    ASSERT_GE(handledAt, typedAt);
    EXPECT_LT(handledAt - typedAt, MessagePacer::kQuietBytes + 16);
}

TEST_F(PacerTest, MessagesThatKeepComingAreTakenOnePerStep) {
    // Plain text first: a step over a tag takes its name whole.
    WriteFile(page, "Some text. " + MegabytePage());
    for (int i = 0; i < 5; ++i) PostInputMessage(nullptr, WM_CHAR, 'a' + i);
    ProbeBodyOnload(streams.rdFile, page.c_str(), &encoding);
    ASSERT_GE(lookedAt.size(), 7u);
    // One message at each of the first five steps, a byte apart; the sixth look finds
    // the queue empty, and the next comes a block later.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(lookedAt[i], i) << i;
    EXPECT_GE(lookedAt[6] - lookedAt[5], MessagePacer::kQuietBytes);
}

// The rewrite reads the copy through rdFile and keeps the window answered alike.
TEST_F(PacerTest, TheRewriteLooksOncePerBlockToo) {
    TempNames names("addtov%d.tmp");
    ASSERT_EQ(InsertPreload(streams, names, page.c_str(), (dir.path() + "/").c_str(),
                            PreloadSources{"", nullptr, 0, std::nullopt}),
              AddResult::Unchanged);
    EXPECT_LE(ui->looks, (1 << 20) / MessagePacer::kQuietBytes + 2);
}

}  // namespace
