/*
 * Drives the buffered ByteReader and ByteWriter, and RestoreFile, over real files in a scratch
 * directory, then compares the bytes on disk and the messages printed with what was expected. Both
 * stream classes answer -1 in place of a byte or a success, so many checks turn on telling that
 * from the byte 0xFF, which reads as 255. Failures come either from paths that cannot be opened or
 * from a FaultPlan that makes the nth system call of one kind fail. A writer's result is known
 * only after Close, since its last block is written there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "fault_plan.h"
#include "files.h"
#include "streams.h"
#include "syscalls.h"
#include "test_system.h"

namespace {

// GoogleTest builds a new fixture object for each test, so files and names left by one test are
// not seen by the next.
class StreamsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetBytesAndBatch(); }
    void TearDown() override { UseAnsiCodePage(0); }
    // Reads from the current position to the first -1. A failed read gives -1 too, so a caller
    // that cares has to ask Failed() afterwards.
    static std::string ReadAll(ByteReader& in) {
        std::string s;
        for (int c = in.Advance(); c != -1; c = in.Advance()) s += static_cast<char>(c);
        return s;
    }
    ScratchDir dir;
};

// Sizes around the block size, so that refills at and across block edges are covered.
TEST_F(StreamsTest, EveryByteValuePassesUnchanged) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    // The pattern is 260 bytes long: the 256 values, then a line break, the Ctrl-Z that text mode
    // on Windows takes as the end of a file, and 0xFF, which a signed char would turn into -1.
    all += "\r\n\x1a\xff";
    constexpr std::size_t kBlock = kStreamBuffer;
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, kBlock - 1, kBlock, kBlock + 1, 3 * kBlock + 7}) {
        std::string page;
        while (page.size() < size) page += all;
        // Whole patterns are appended until the page is long enough, then the excess is cut: size
        // 1 appends 260 bytes and keeps one. Size 0 skips the loop and gives an empty page.
        page.resize(size);
        WriteFile(dir / "in", page);
        ByteReader in;
        FailureLines failures;
        ByteWriter out(failures);
        ASSERT_EQ(in.Open((dir / "in").c_str()), 0);
        ASSERT_EQ(out.Open((dir / "out").c_str()), 0);
        while (in.Peek() != -1) out.Put(in.Advance());
        EXPECT_EQ(in.Position(), static_cast<std::int64_t>(size));
        EXPECT_EQ(out.Close(), 0);
        EXPECT_FALSE(in.Failed());
        EXPECT_EQ(ReadFile(dir / "out"), page) << size;
    }
}

// Runs copied from the reader's block are held and put as one span: across refills,
// between bytes of the writer's own, under Last, Count and TakeBack, the file gets
// every byte in the order put.
TEST_F(StreamsTest, RunsCopiedFromTheBlockKeepTheirOrder) {
    std::string page;
    for (std::size_t k = 0; page.size() < 3 * kStreamBuffer + 7; ++k) page += static_cast<char>('a' + k % 26);
    WriteFile(dir / "in", page);
    ByteReader in;
    FailureLines failures;
    ByteWriter out(failures);
    ASSERT_EQ(in.Open((dir / "in").c_str()), 0);
    ASSERT_EQ(out.Open((dir / "out").c_str()), 0);
    // A plain string gets the same edits as the writer, and is the model that Last, Count and the
    // finished file are compared with.
    std::string expected;
    {
        const BlockCopy copy(in, out);
        // Run lengths go from 1 to 300 and start over, cut to what the block still holds, so runs
        // end at block edges as well as inside blocks.
        for (int step = 0; in.AheadSize() > 0; ++step) {
            const int run = std::min(in.AheadSize(), 1 + step % 300);
            out.PutFromReader(in.Ahead(), run);
            // The bytes are taken for the model before Skip, as Ahead() points at the reader's
            // current position.
            expected.append(reinterpret_cast<const char*>(in.Ahead()), static_cast<std::size_t>(run));
            in.Skip(run);
            ASSERT_EQ(out.Last(1), static_cast<unsigned char>(expected.back()));
            ASSERT_EQ(out.Count(), static_cast<std::int64_t>(expected.size()));
            if (step % 7 == 0) {
                out.Put('#');
                expected += '#';
            } else if (step % 11 == 0 && run >= 2) {
                // Step 11, for example, puts a run of 12 bytes and takes its last two back. A run
                // of one byte is left alone, so that both bytes come from the run just put.
                ASSERT_TRUE(out.TakeBack(2));
                expected.resize(expected.size() - 2);
            }
        }
    }
    EXPECT_EQ(out.Close(), 0);
    EXPECT_EQ(ReadFile(dir / "out"), expected);
}

TEST_F(StreamsTest, ReadersAtTheEnd) {
    WriteFile(dir / "empty", "");
    WriteFile(dir / "ff", "\xff");
    ByteReader in;
    ASSERT_EQ(in.Open((dir / "empty").c_str()), 0);
    EXPECT_EQ(in.Peek(), -1);
    EXPECT_EQ(in.Advance(), -1);
    // The same reader is opened again without a Close, and its end state from the empty file must
    // not carry over.
    ASSERT_EQ(in.Open((dir / "ff").c_str()), 0);
    EXPECT_EQ(in.Peek(), 255);
    EXPECT_EQ(in.Advance(), 255);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(in.Advance(), -1);
    EXPECT_EQ(in.Peek(), -1);
    in.Close();
    in.Close();
}

TEST_F(StreamsTest, OpenFailuresPrintTheirMessages) {
    const std::string missing = dir / "missing";
    StdoutCapture out;
    RunStreams streams;
    EXPECT_EQ(streams.sourceFile.Open(missing.c_str()), -1);
    EXPECT_EQ(streams.rdFile.Open(missing.c_str()), -1);
    EXPECT_TRUE(streams.rdFile.Failed());
    EXPECT_EQ(streams.rdFile.Peek(), -1);
    EXPECT_EQ(streams.wrFile.Open((dir / "no/such/dir").c_str()), -1);
    // The refused Put adds no message of its own: the expected output below holds just the three
    // lines from the opens.
    EXPECT_EQ(streams.wrFile.Put('x'), -1);
    EXPECT_EQ(out.Take(), "\nCannot open source file (RD) : " + missing + "\n" +
                              "\nCannot open RD file : " + missing + "\n" +
                              "Cannot open WR file : " + dir.path() + "/no/such/dir\n");
    // The same lines wait for the log, without the line breaks around them.
    EXPECT_STREQ(streams.failures.Kept(), ("Cannot open source file (RD) : " + missing + "\n" +
                                           "Cannot open RD file : " + missing + "\n" +
                                           "Cannot open WR file : " + dir.path() + "/no/such/dir\n").c_str());
}

TEST_F(StreamsTest, ReopeningAReaderSwitchesFiles) {
    WriteFile(dir / "a", "aa");
    WriteFile(dir / "b", "bb");
    ByteReader in;
    ASSERT_EQ(in.Open((dir / "a").c_str()), 0);
    // One byte of the first file is still unread here; it must not turn up after the second Open.
    in.Advance();
    ASSERT_EQ(in.Open((dir / "b").c_str()), 0);
    EXPECT_EQ(in.Position(), 0);
    EXPECT_EQ(ReadAll(in), "bb");
}

TEST_F(StreamsTest, WriterLatchAndHistory) {
    StdoutCapture out;
    FailureLines failures;
    ByteWriter w(failures);
    EXPECT_EQ(w.Put('x'), -1);  // before any Open
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(w.Last(n), -1);
    ASSERT_EQ(w.Open((dir / "p1").c_str()), 0);
    w.PutString("vwxyz");
    w.Close();
    EXPECT_EQ(w.Put('q'), -1);  // latched again
    ASSERT_EQ(w.Open((dir / "p2").c_str()), 0);
    w.PutString("ab");
    EXPECT_EQ(w.Last(1), 'b');
    EXPECT_EQ(w.Last(2), 'a');
    // History runs on across files: behind "ab" come the last bytes of the first page, "yz". The
    // refused 'q' left no trace, or it would stand here.
    EXPECT_EQ(w.Last(3), 'z');
    EXPECT_EQ(w.Last(4), 'y');
    EXPECT_EQ(w.Close(), 0);
    w.Close();
    EXPECT_EQ(ReadFile(dir / "p1"), "vwxyz");
    EXPECT_EQ(ReadFile(dir / "p2"), "ab");
    EXPECT_EQ(out.Take(), "");
}

// Each call a writer makes may fail: the failure is reported once, the writer latches
// until the next Open, and the history keeps only what was accepted before.
TEST_F(StreamsTest, WriterFailures) {
    struct Case {
        SysCall kind;
        std::size_t before;  // bytes put before the failing call is made
    } cases[] = {
        {SysCall::Write, std::size_t{kStreamBuffer}},  // the first full block
        {SysCall::Write, 10},    // the last block, at Close
        {SysCall::Flush, 10},
        {SysCall::Close, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SysCallName(c.kind));
        FailureLines failures;
        ByteWriter w(failures);
        FaultPlan plan;
        // Only the first call of the kind fails, which is why the same writer can finish the
        // second file below while the plan is still in place.
        plan.Fail(c.kind, 1);
        ASSERT_EQ(w.Open((dir / "p").c_str()), 0);
        StdoutCapture out;
        for (std::size_t i = 0; i < c.before; ++i) EXPECT_EQ(w.Put('k'), 0);
        // A full block is written when the next byte arrives, not when it fills up. So all the 'k'
        // bytes are accepted, and it is 'x' that meets the failed write; with 10 bytes 'x' is
        // accepted and the failure waits for Close.
        EXPECT_EQ(w.Put('x') == -1, c.before == std::size_t{kStreamBuffer});
        EXPECT_EQ(w.Last(1), c.before == std::size_t{kStreamBuffer} ? 'k' : 'x');
        EXPECT_EQ(w.Close(), -1);
        EXPECT_TRUE(w.Failed());
        EXPECT_EQ(w.Put('y'), -1);
        EXPECT_EQ(out.Take(), "File writing error.(or Disk full)\n");
        EXPECT_STREQ(failures.Kept(), "File writing error.(or Disk full)\n") << "kept once for the log";
        ASSERT_EQ(w.Open((dir / "q").c_str()), 0);  // a new page starts clean
        EXPECT_EQ(w.Put('z'), 0);
        EXPECT_EQ(w.Close(), 0);
        EXPECT_FALSE(w.Failed());
    }
}

// A failed read is no end of the page: the reader shows it as the end, and says so.
TEST_F(StreamsTest, FailedReadShowsAsTheEndAndIsRemembered) {
    // Two full blocks and a part of one, so the third read is the short one.
    WriteFile(dir / "in", std::string(2 * kStreamBuffer + 1808, 'r'));
    for (int nth : {1, 2, 3}) {
        FaultPlan plan;
        ByteReader in;
        plan.Fail(SysCall::Read, nth);
        ASSERT_EQ(in.Open((dir / "in").c_str()), 0);
        // Blocks read before the failure are still delivered: none for the first read, two for the
        // third, where the short rest of the file is lost.
        EXPECT_EQ(ReadAll(in).size(), static_cast<std::size_t>(kStreamBuffer * (nth - 1))) << nth;
        EXPECT_TRUE(in.Failed());
    }
}

// The copy of a read-only page is flushed to disk and deleted as any other.
TEST_F(StreamsTest, TheCopyOfAReadOnlyPage) {
    namespace fs = std::filesystem;
    const std::string page = dir / "page", copy = dir / "copy";
    WriteFile(page, "a read-only page");
    const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    fs::permissions(page, writable, fs::perm_options::remove);
    EXPECT_TRUE(Sys().copy(page.c_str(), copy.c_str(), true));
    EXPECT_TRUE(SyncFile(copy.c_str()));
    EXPECT_TRUE(Sys().remove(copy.c_str()));
    EXPECT_FALSE(FileExists(copy));
    // Write permission is given back because some platforms refuse to delete a read-only file.
    fs::permissions(page, fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(StreamsTest, RestoreFileCopiesWholeOrFails) {
    const std::string whole(10000, 'k');
    WriteFile(dir / "copy", whole);
    // The damaged page is shorter than the copy, and must end up with all 10000 bytes.
    WriteFile(dir / "page", "half");
    EXPECT_EQ(RestoreFile((dir / "copy").c_str(), (dir / "page").c_str()), 0);
    EXPECT_EQ(ReadFile(dir / "page"), whole);
    EXPECT_EQ(RestoreFile((dir / "none").c_str(), (dir / "page").c_str()), -1);
    for (SysCall kind : {SysCall::Open, SysCall::Read, SysCall::Write, SysCall::Flush, SysCall::Close}) {
        // Fails the first call of the kind, then the second, and so on, until a run makes fewer
        // than nth such calls and the plan does not fire. Each call RestoreFile makes is thus
        // failed once, however many there are.
        for (int nth = 1;; ++nth) {
            FaultPlan plan;
            plan.Fail(kind, nth);
            const int result = RestoreFile((dir / "copy").c_str(), (dir / "page").c_str());
            if (!plan.Fired()) break;
            SCOPED_TRACE(std::string(SysCallName(kind)) + " " + std::to_string(nth));
            // Closing the copy that was read may fail harmlessly; nothing else may.
            if (kind != SysCall::Close || nth > 1) {
                EXPECT_EQ(result, -1);
            }
            // Success may be reported only for a complete page, even when a call failed on the
            // way.
            if (result == 0) {
                EXPECT_EQ(ReadFile(dir / "page"), whole);
            }
            // The copy must outlive each failure unchanged, as it is what another restore would
            // start from.
            EXPECT_EQ(ReadFile(dir / "copy"), whole);
        }
    }
}

}  // namespace
