// The lock that lets one run at a time work on a page: a second holder is turned
// away at once, and the lock stands in the way of nobody who reads or writes the page.
#include <gtest/gtest.h>

#include <string>

#include "fault_plan.h"
#include "files.h"
#include "page_lock.h"
#include "streams.h"
#include "syscalls.h"
#include "test_system.h"

namespace {

class PageLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetBytesAndBatch();
        WriteFile(page, "<body>a page</body>");
    }
    ScratchDir dir;
    const std::string page = dir / "page.html";
};

TEST_F(PageLockTest, OneHolderAtATime) {
    PageLock first, second;
    EXPECT_EQ(first.Take(page.c_str()), PageLock::Held);
    EXPECT_EQ(second.Take(page.c_str()), PageLock::InUse);
    first.Release();
    EXPECT_EQ(second.Take(page.c_str()), PageLock::Held);
    EXPECT_EQ(first.Take(page.c_str()), PageLock::InUse);
    second.Release();
    second.Release();
    EXPECT_EQ(first.Take(page.c_str()), PageLock::Held);
    EXPECT_EQ(second.Take((dir / "missing.html").c_str()), PageLock::NotOpened);
}

// What a rewrite does to the page while its run holds the lock: copy it, empty it,
// write it anew, flush it, read it back.
TEST_F(PageLockTest, TheHolderReadsAndWritesThePage) {
    PageLock lock;
    ASSERT_EQ(lock.Take(page.c_str()), PageLock::Held);
    const std::string copy = dir / "addtov0.tmp";
    ASSERT_TRUE(Sys().copy(page.c_str(), copy.c_str(), true));
    RunStreams streams;
    ASSERT_EQ(streams.wrFile.Open(page.c_str()), 0);
    streams.wrFile.PutString("<body onLoad=\"preloadNext()\">a page, longer than it was</body>");
    EXPECT_EQ(streams.wrFile.Close(), 0);
    EXPECT_EQ(ReadFile(page), "<body onLoad=\"preloadNext()\">a page, longer than it was</body>");
    EXPECT_EQ(RestoreFile(copy.c_str(), page.c_str()), 0);
    ASSERT_EQ(streams.rdFile.Open(page.c_str()), 0);
    std::string read;
    for (int c = streams.rdFile.Advance(); c != -1; c = streams.rdFile.Advance()) read += static_cast<char>(c);
    streams.rdFile.Close();
    EXPECT_EQ(read, "<body>a page</body>");
    EXPECT_TRUE(Sys().remove(copy.c_str()));
}

// A run that cannot have the page leaves it, says why, and the log's line goes on.
TEST_F(PageLockTest, ARunTurnedAwaySaysWhy) {
    PageLock other;
    ASSERT_EQ(other.Take(page.c_str()), PageLock::Held);
    StdoutCapture printed;
    PageLock lock;
    EXPECT_FALSE(LockPageForRun(lock, page.c_str(), nullptr));
    EXPECT_EQ(printed.Take(), "Page in use by another run : " + page + "\n");
    other.Release();
    {
        FaultPlan plan;
        plan.Fail(SysCall::Lock, 1);
        EXPECT_FALSE(LockPageForRun(lock, page.c_str(), nullptr));
        EXPECT_EQ(printed.Take(), "Cannot lock page : " + page + "\n");
        EXPECT_TRUE(LockPageForRun(lock, page.c_str(), nullptr));
    }
    // The lock given back after a failed lock call is free for the next run.
    lock.Release();
    EXPECT_TRUE(LockPageForRun(other, page.c_str(), nullptr));
    EXPECT_TRUE(LockPageForRun(lock, (dir / "missing.html").c_str(), nullptr));
    EXPECT_EQ(printed.Take(), "");
}

}  // namespace
