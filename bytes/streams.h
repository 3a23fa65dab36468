// Character streams: a reader with one byte of lookahead and a writer. Bytes pass
// unchanged: no newline translation, and 0x1A is an ordinary byte.
// Each stream owns its block of kStreamBuffer bytes and moves the file a block at a
// time: few large calls, and memory that stays the same whatever the page's size. A
// reader can go back to a bookmark (Rewind): within the bytes it holds, or by reading
// its file again from there.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "failures.h"
#include "win32.h"

constexpr int kStreamBuffer = 65536;
// How many of the bytes before its block a reader keeps, so that going back to them
// reads nothing again.
constexpr int kRewindBytes = 4096;
// How many of a file's first bytes the writer keeps for a look after the write: as
// many as browsers read for a page's encoding declaration.
constexpr int kHeadBytes = 1024;

class ByteWriter;

// A reader with one byte of lookahead: Peek shows the next byte (0..255, or -1 at
// the end), Advance takes it.
class ByteReader {
public:
    // A reader that reports nothing: its caller tells what it could not read.
    ByteReader() = default;
    // openFailure, readFailure: what is reported into failures, with the path, when
    // Open cannot open the file, and (once) when reading it fails.
    ByteReader(FailureLines& failures, const char* openFailure, const char* readFailure)
        : failures_(&failures), openFailure_(openFailure), readFailure_(readFailure) {}
    ByteReader(const ByteReader&) = delete;
    ByteReader& operator=(const ByteReader&) = delete;
    ~ByteReader() { Close(); }

    // Closes whatever was open, then opens the file. 0, or -1 (the message reported).
    // path must stay valid while the file is read: a failure is reported with it.
    int Open(const char* path);
    int Peek() const { return next_; }
    int Advance() {
        const int c = next_;
        if (c != -1) {
            next_ = at_ < end_ ? block_[at_++] : Refill();
        }
        return c;
    }
    // The bytes already read ahead, Peek's byte first; none at the end of the file.
    const unsigned char* Ahead() const { return block_ + at_ - 1; }
    int AheadSize() const { return end_ - at_ + 1; }
    // How many of the bytes taken last the block still holds, just before Ahead().
    int HeldBehind() const { return next_ == -1 ? 0 : at_ - 1; }
    // Takes n bytes at once, 1 <= n <= AheadSize().
    void Skip(int n) {
        at_ += n - 1;
        next_ = at_ < end_ ? block_[at_++] : Refill();
    }
    // Closes the file if one is open; may be called any number of times.
    void Close();
    // How many bytes Advance and Skip have taken since Open.
    std::int64_t Position() const { return blockStart_ + at_ - 1; }
    // Back to byte `position` (at most Position()), a bookmark taken before: from the
    // block read ahead when it still holds that byte, else by reading the same file
    // again from there. A failed read fails the reader, which then stands at its end.
    void Rewind(std::int64_t position) {
        if (position >= blockStart_ && position < blockStart_ + end_) {
            at_ = static_cast<int>(position - blockStart_) + 1;
            next_ = block_[at_ - 1];
        } else {
            RewindPastBlock(position);
        }
    }
    // True when the last Open failed, or reading its file failed (the failure showed
    // as the end of the file).
    bool Failed() const { return failed_; }
    // The file opened last, as Open was given it ("" before the first Open).
    const char* Path() const { return path_; }
    // A read of the same file elsewhere (a second reader's, looking ahead) failed: the
    // file is not read to its end here either. The failure is reported as a failed
    // read, and the reader ends.
    void FailReading();
    // True when the n bytes from `bytes` lie in the block.
    bool Holds(const unsigned char* bytes, int n) const {
        const auto at = reinterpret_cast<std::uintptr_t>(bytes), first = reinterpret_cast<std::uintptr_t>(block_);
        return at >= first && at + static_cast<std::uintptr_t>(n) <= first + static_cast<std::uintptr_t>(end_);
    }
    // The end of the bytes the block holds.
    const unsigned char* BlockEnd() const { return block_ + end_; }

private:
    friend class BlockCopy;
    int Refill();
    // The end of the file, or of what can be read of it: nothing ahead.
    int AtEnd() {
        at_ = end_ + 1;
        return -1;
    }
    void RewindPastBlock(std::int64_t position);

    FailureLines* failures_ = nullptr;
    const char* openFailure_ = "";
    const char* readFailure_ = "";
    const char* path_ = "";
    HANDLE file_ = INVALID_HANDLE_VALUE;
    int next_ = -1;
    bool failed_ = false;
    // block_[at_ - 1] is Peek's byte; at the end at_ is end_ + 1, so that nothing is
    // ahead and the position stays blockStart_ + at_ - 1 all the same.
    int at_ = 1, end_ = 0;
    std::int64_t blockStart_ = 0;  // the file's byte that block_[0] holds
    ByteWriter* copying_ = nullptr;  // a writer that may hold bytes of the block (BlockCopy)
    unsigned char block_[kRewindBytes + kStreamBuffer];
};

// The writer: a write latch (nothing is written while it is set) and the history of
// the last four values written, which lasts from page to page.
class ByteWriter {
public:
    // Its failures are reported into failures.
    explicit ByteWriter(FailureLines& failures) : failures_(failures) {}
    ByteWriter(const ByteWriter&) = delete;
    ByteWriter& operator=(const ByteWriter&) = delete;

    // Closes a file still open first (as Close does: what was put is written), then
    // opens the file for writing, creating it when it is not there, and only once
    // that handle is open empties the file through it. 0; -1 when it cannot be
    // opened (a file there is as it was); kNotEmptied when it was opened and could not
    // be emptied (it may have changed). The message is reported; Close then answers -1
    // as well, so that no caller takes the file as written.
    int Open(const char* path);
    static constexpr int kNotEmptied = -2;
    // 0, or -1 when the latch is set or the write failed (the message reported once,
    // and the file closed).
    int Put(int c) {
        if (held_ != heldEnd_) PutHeld();
        if (latched_) return -1;
        if (used_ == kStreamBuffer && !Drain(kTakeBackBytes)) return -1;
        block_[used_++] = static_cast<unsigned char>(c);
        return 0;
    }
    // Put for each of n bytes.
    void PutBytes(const unsigned char* bytes, int n) {
        if (held_ != heldEnd_) PutHeld();
        if (!latched_ && n <= kStreamBuffer - used_) {
            std::memcpy(block_ + used_, bytes, static_cast<std::size_t>(n));
            used_ += n;
        } else {
            PutBytesAcrossBlocks(bytes, n);
        }
    }
    void PutString(const char* s);
    // PutBytes for bytes of the block of the reader copied from (BlockCopy): a run
    // that follows the runs held is held with them, and they are put at once, as one
    // span, when other bytes are put or the reader moves its block. Bytes from
    // elsewhere are put as PutBytes puts them.
    void PutFromReader(const unsigned char* bytes, int n) {
        if (bytes == heldEnd_ && n <= heldLimit_ - heldEnd_)
            heldEnd_ += n;
        else
            HoldOrPut(bytes, n);
    }
    // Puts the runs held, if any.
    void PutHeld() {
        if (held_ == heldEnd_) return;
        const unsigned char* bytes = held_;
        const int n = HeldSize();
        held_ = heldEnd_ = nullptr;
        PutBytes(bytes, n);
    }
    // The writer as the sink of a scan: the bytes it keeps are written.
    void operator()(const unsigned char* bytes, int n) { PutBytes(bytes, n); }
    // The nth most recent value written (n = 1 to 4), -1 where fewer were written.
    int Last(int n) const {
        const int held = HeldSize();
        if (n <= held) return heldEnd_[-n];
        n -= held;
        return n <= used_ ? block_[used_ - n] : before_[n - used_ - 1];
    }
    // How many bytes were put to the file opened last, less those taken back.
    std::int64_t Count() const { return drained_ + used_ + HeldSize(); }
    // Takes back the last n bytes put (n at most kTakeBackBytes): they are not
    // written. A full block goes to the file without its last bytes, so that they can
    // be. False when fewer are held (fewer were put, or some were taken back already).
    bool TakeBack(int n) {
        if (held_ != heldEnd_) PutHeld();
        if (latched_ || n > used_ || n > kTakeBackBytes) return false;
        used_ -= n;
        return true;
    }
    static constexpr int kTakeBackBytes = 2;
    // Writes what is left, flushes the file to disk and closes it; then latches.
    // 0, or -1 when any write of this file failed, the flush included (the message
    // has been reported once then).
    int Close();
    // True when a write to the file opened last has failed.
    bool Failed() const { return failed_; }
    // The first bytes written to the file opened last, at most kHeadBytes of them (a
    // copy from a reader's block ended, see BlockCopy).
    int Head(const unsigned char** bytes) const {
        *bytes = headTaken_ ? head_ : block_;
        return headTaken_ ? headSize_ : std::min(used_, kHeadBytes);
    }

private:
    friend class BlockCopy;
    void PutBytesAcrossBlocks(const unsigned char* bytes, int n);
    void HoldOrPut(const unsigned char* bytes, int n);
    int HeldSize() const { return static_cast<int>(heldEnd_ - held_); }
    void StartNewBlock(int keep);
    bool Drain(int keep);
    void Fail();
    void Drop();  // closes the file, failed and latched


    FailureLines& failures_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    bool latched_ = true;
    bool failed_ = false;
    int used_ = 0;                         // bytes of the block put since it was drained
    std::int64_t drained_ = 0;             // bytes of the file written from full blocks
    int before_[4] = {-1, -1, -1, -1};     // the last four put before them, latest first
    bool headTaken_ = false;               // the first block has gone to the file, its head
    int headSize_ = 0;                     // kept in head_
    const ByteReader* source_ = nullptr;   // the reader copied from (BlockCopy)
    // The runs of its block put and not yet copied, and the end of the bytes its block
    // held when the first of them was put.
    const unsigned char *held_ = nullptr, *heldEnd_ = nullptr, *heldLimit_ = nullptr;
    unsigned char head_[kHeadBytes];
    unsigned char block_[kStreamBuffer];
};

// While it lives, the writer copies from the reader's block a span at a time
// (PutFromReader): the reader has it put what it holds before the block changes, and
// what is held at the end is put as the copy ends.
class BlockCopy {
public:
    BlockCopy(ByteReader& in, ByteWriter& out) : in_(in), out_(out) {
        in_.copying_ = &out_;
        out_.source_ = &in_;
    }
    BlockCopy(const BlockCopy&) = delete;
    BlockCopy& operator=(const BlockCopy&) = delete;
    ~BlockCopy() {
        out_.PutHeld();
        in_.copying_ = nullptr;
        out_.source_ = nullptr;
    }

private:
    ByteReader& in_;
    ByteWriter& out_;
};

// The streams of one run of a tool, made once by the driver and handed to every call
// that reads or writes a page. The writer's history goes on from page to page; the
// failures the streams and the rewrites report wait in failures for the log.
struct RunStreams {
    FailureLines failures;
    ByteReader sourceFile{failures, "\nCannot open source file (RD) : %s\n",
                          "\nCannot read source file (RD) : %s\n"};  // the add tool's collectors
    ByteReader rdFile{failures, "\nCannot open RD file : %s\n",
                      "\nCannot read RD file : %s\n"};  // the probes, and the rewrites reading the copy
    ByteWriter wrFile{failures};                                   // the rewrites writing the page
};

// Flushes a file that is already written to disk. False when it cannot.
bool SyncFile(const char* path);
// Copies the whole file `from` over `to` (emptied only once it is open for writing)
// and flushes it to disk. Used to put a page back from its temporary copy. Returns 0
// or -1.
int RestoreFile(const char* from, const char* to);
