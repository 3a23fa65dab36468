#include <gtest/gtest.h>

#include <string>

#include "files.h"
#include "stdio_faults.h"
#include "streams.h"
#include "test_system.h"

namespace {

class StreamsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetShell(); }
    void TearDown() override {
        UseStdioCalls(nullptr);
        UseAnsiCodePage(0);
    }
    std::string ReadAllRd() {
        std::string s;
        for (int c = RdFile::Advance(); c != -1; c = RdFile::Advance()) s += static_cast<char>(c);
        return s;
    }
    ScratchDir dir;
};

TEST_F(StreamsTest, EveryByteValuePassesUnchanged) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    all += "\r\n\x1a\xff";
    WriteFile(dir / "in", all);
    ASSERT_EQ(RdFile::Open((dir / "in").c_str()), 0);
    ASSERT_EQ(WrFile::Open((dir / "out").c_str()), 0);
    while (RdFile::Peek() != -1) WrFile::Put(RdFile::Advance());
    EXPECT_EQ(WrFile::Close(), 0);
    RdFile::Close();
    EXPECT_EQ(ReadFile(dir / "out"), all);
}

TEST_F(StreamsTest, ReadersAtTheEnd) {
    WriteFile(dir / "empty", "");
    WriteFile(dir / "ff", "\xff");
    ASSERT_EQ(SourceFile::Open((dir / "empty").c_str()), 0);
    EXPECT_EQ(SourceFile::Peek(), -1);
    EXPECT_EQ(SourceFile::Advance(), -1);
    ASSERT_EQ(SourceFile::Open((dir / "ff").c_str()), 0);
    EXPECT_EQ(SourceFile::Peek(), 255);
    EXPECT_EQ(SourceFile::Advance(), 255);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(SourceFile::Advance(), -1);
    EXPECT_EQ(SourceFile::Peek(), -1);
    SourceFile::Close();
    SourceFile::Close();
}

TEST_F(StreamsTest, OpenFailuresPrintTheirMessages) {
    const std::string missing = dir / "missing";
    StdoutCapture out;
    EXPECT_EQ(SourceFile::Open(missing.c_str()), -1);
    EXPECT_EQ(RdFile::Open(missing.c_str()), -1);
    EXPECT_EQ(WrFile::Open((dir / "no/such/dir").c_str()), -1);
    EXPECT_EQ(out.Take(), "\nCannot open source file (RD) : " + missing + "\n" +
                              "\nCannot open RD file : " + missing + "\n" +
                              "Cannot open WR file : " + dir.path() + "/no/such/dir\n");
}

TEST_F(StreamsTest, ReopeningAReaderSwitchesFiles) {
    WriteFile(dir / "a", "aa");
    WriteFile(dir / "b", "bb");
    ASSERT_EQ(RdFile::Open((dir / "a").c_str()), 0);
    RdFile::Advance();
    ASSERT_EQ(RdFile::Open((dir / "b").c_str()), 0);
    EXPECT_EQ(ReadAllRd(), "bb");
    RdFile::Close();
}

TEST_F(StreamsTest, WriterLatchAndHistory) {
    StdoutCapture out;
    EXPECT_EQ(WrFile::Put('x'), -1);  // before any Open
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(WrFile::Last(n), -1);
    ASSERT_EQ(WrFile::Open((dir / "p1").c_str()), 0);
    WrFile::PutString("wxyz");
    WrFile::Close();
    EXPECT_EQ(WrFile::Put('q'), -1);  // latched again
    ASSERT_EQ(WrFile::Open((dir / "p2").c_str()), 0);
    WrFile::PutString("ab");
    EXPECT_EQ(WrFile::Last(1), 'b');
    EXPECT_EQ(WrFile::Last(2), 'a');
    EXPECT_EQ(WrFile::Last(3), 'z');
    EXPECT_EQ(WrFile::Last(4), 'y');
    EXPECT_EQ(WrFile::Close(), 0);
    WrFile::Close();
    EXPECT_EQ(ReadFile(dir / "p1"), "wxyz");
    EXPECT_EQ(ReadFile(dir / "p2"), "ab");
    EXPECT_EQ(out.Take(), "");
}

TEST_F(StreamsTest, FailedWriteIsReportedOnceAndLatches) {
    FailingStdio faults;
    ASSERT_EQ(WrFile::Open((dir / "p").c_str()), 0);
    WrFile::PutString("ok");
    faults.FailPutAfter(0);
    StdoutCapture out;
    EXPECT_EQ(WrFile::Put('x'), -1);
    EXPECT_EQ(WrFile::Last(1), 'k');  // history unchanged
    faults.Clear();
    EXPECT_EQ(WrFile::Put('y'), -1);
    WrFile::PutString("more");
    EXPECT_EQ(WrFile::Close(), -1);
    EXPECT_TRUE(WrFile::Failed());
    EXPECT_EQ(out.Take(), "File writing error.(or Disk full)\n");
    ASSERT_EQ(WrFile::Open((dir / "q").c_str()), 0);  // a new page starts clean
    EXPECT_EQ(WrFile::Put('z'), 0);
    EXPECT_EQ(WrFile::Close(), 0);
}

TEST_F(StreamsTest, FailedFinalFlushIsReported) {
    FailingStdio faults;
    ASSERT_EQ(WrFile::Open((dir / "p").c_str()), 0);
    WrFile::PutString("buffered");
    faults.FailClose();
    StdoutCapture out;
    EXPECT_EQ(WrFile::Close(), -1);
    EXPECT_EQ(out.Take(), "File writing error.(or Disk full)\n");
}

TEST_F(StreamsTest, BufferSetupFailures) {
    FailingStdio faults;
    WriteFile(dir / "in", "abc");
    faults.FailSetvbuf();
    StdoutCapture out;
    EXPECT_EQ(RdFile::Open((dir / "in").c_str()), 0);  // goes on with default buffering
    EXPECT_EQ(ReadAllRd(), "abc");
    RdFile::Close();
    EXPECT_EQ(WrFile::Open((dir / "w").c_str()), -1);
    EXPECT_TRUE(FileExists(dir / "w"));  // left empty on disk
    EXPECT_EQ(WrFile::Put('x'), -1);
    EXPECT_EQ(out.Take(), "Buffering failed.(RD) \nBuffering failed.(WR)\n");
}

TEST_F(StreamsTest, CopyUntilKeepsPairsWhole) {
    struct Case {
        std::string page;
        int stop;
        int codePage;
        std::string copied;
    } cases[] = {
        {"abc>def", '>', 0, "abc"},
        {"no stop", '>', 0, "no stop"},
        {">", '>', 0, ""},
        {"\x83>x>y", '>', 932, "\x83>x"},  // 0x83 0x3E is one character
        {"\x83>x>y", '>', 0, "\x83"},
        {"ab\x81", '>', 932, "ab\x81"},  // a lead byte at the end
    };
    for (const Case& c : cases) {
        if (!UseAnsiCodePage(c.codePage)) continue;
        WriteFile(dir / "in", c.page);
        ASSERT_EQ(RdFile::Open((dir / "in").c_str()), 0);
        ASSERT_EQ(WrFile::Open((dir / "out").c_str()), 0);
        CopyUntil(c.stop);
        const int next = RdFile::Peek();
        WrFile::Close();
        RdFile::Close();
        EXPECT_EQ(ReadFile(dir / "out"), c.copied) << c.page;
        EXPECT_EQ(next, c.copied.size() < c.page.size() ? c.stop : -1) << c.page;
    }
}

TEST(IsBlank, TheBlankClass) {
    for (int c = -1; c < 256; ++c) {
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x1A;
        EXPECT_EQ(IsBlank(c), blank ? -1 : 0) << c;
    }
}

TEST_F(StreamsTest, RestoreFileCopiesWholeOrReports) {
    WriteFile(dir / "copy", std::string(10000, 'k'));
    WriteFile(dir / "page", "half");
    EXPECT_EQ(RestoreFile((dir / "copy").c_str(), (dir / "page").c_str()), 0);
    EXPECT_EQ(ReadFile(dir / "page"), std::string(10000, 'k'));
    FailingStdio faults;
    faults.FailPutAfter(100);
    EXPECT_EQ(RestoreFile((dir / "copy").c_str(), (dir / "page").c_str()), -1);
    EXPECT_EQ(RestoreFile((dir / "none").c_str(), (dir / "page").c_str()), -1);
}

}  // namespace
