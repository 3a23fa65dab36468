/*
 * Reads and writes files in blocks through the calls of Sys(), the reader keeping one byte of
 * lookahead. A writer may hold a run of bytes as pointers into its source's block instead of
 * copying them, so the run has to be put before that block changes. A stream that fails stays
 * failed until its next Open, and Close then tells the writer's caller. Two helpers flush a copy
 * to disk and write a file back from one.
 */
#include "streams.h"

#include <algorithm>
#include <cstring>

#include "names.h"
#include "syscalls.h"

namespace {

void ReportWriteError(FailureLines& failures) { failures.Report("File writing error.(or Disk full)\n"); }

}  // namespace

int ByteReader::Open(const char* path) {
    Close();
    at_ = 1;
    // With end_ at 0 the first Refill keeps nothing, so no byte of an earlier file is carried
    // over.
    end_ = 0;
    blockStart_ = 0;
    next_ = -1;
    path_ = path;
    file_ = Sys().open(path, Access::Read);
    failed_ = file_ == INVALID_HANDLE_VALUE;
    if (failed_) {
        if (failures_ != nullptr) failures_->Report(openFailure_, Shown(path).text);
        return -1;
    }
    next_ = Refill();
    return 0;
}

int ByteReader::Refill() {
    DWORD got = 0;
    if (file_ == INVALID_HANDLE_VALUE || failed_) return AtEnd();
    // The writer may hold pointers into this block: its run must be put before the move and the
    // read below overwrite those bytes.
    if (copying_ != nullptr) copying_->PutHeld();
    // The last bytes of the block stay in front of the next one, for a Rewind to them.
    const int kept = std::min(end_, kRewindBytes);
    std::memmove(block_, block_ + end_ - kept, static_cast<std::size_t>(kept));
    // Keeps blockStart_ the file position of block_[0]: were kRewindBytes 8 and end_ 100, it would
    // advance by 92 and the new bytes would land from index 8.
    blockStart_ += end_ - kept;
    at_ = end_ = kept;
    if (!Sys().read(file_, block_ + kept, kStreamBuffer, &got)) {
        AtEnd();
        FailReading();
        return -1;
    }
    if (got == 0) return AtEnd();
    end_ = kept + static_cast<int>(got);
    at_ = kept + 1;
    return block_[kept];
}

void ByteReader::RewindPastBlock(std::int64_t position) {
    if (file_ == INVALID_HANDLE_VALUE || failed_) return;
    if (!Sys().seek(file_, position)) return FailReading();
    // The block is read anew from there: it begins at `position`.
    blockStart_ = position;
    // Nothing is kept, so Refill leaves blockStart_ at the position just sought.
    at_ = end_ = 0;
    next_ = Refill();
}

void ByteReader::FailReading() {
    if (!failed_ && failures_ != nullptr) failures_->Report(readFailure_, Shown(path_).text);
    failed_ = true;
    next_ = -1;
    // Nothing is held any more; the position stays where the reading ended.
    blockStart_ = Position();
    at_ = 1;
    end_ = 0;
}

void ByteReader::Close() {
    if (file_ != INVALID_HANDLE_VALUE) Sys().close(file_);
    file_ = INVALID_HANDLE_VALUE;
}

int ByteWriter::Open(const char* path) {
    Close();
    failed_ = false;
    headTaken_ = false;
    StartNewBlock(0);
    drained_ = 0;
    file_ = Sys().open(path, Access::Write);
    if (file_ == INVALID_HANDLE_VALUE) {
        failures_.Report("Cannot open WR file : %s\n", Shown(path).text);
        failed_ = true;
        return -1;
    }
    if (!Sys().truncate(file_)) {
        failures_.ReportWords("Cannot empty WR file : %s",
                              "WR \203t\203@\203C\203\213\202\360\213\363\202\311\202\305\202\253\202\334\202\271\202\361 : %s",
                              Shown(path).text);
        Drop();
        // Unlike -1, this result makes BeginRewrite put the page back from its copy, since the
        // page may have changed.
        return kNotEmptied;
    }
    latched_ = false;
    return 0;
}


void ByteWriter::PutBytesAcrossBlocks(const unsigned char* bytes, int n) {
    while (n > 0 && !latched_) {
        // kTakeBackBytes must stay below kStreamBuffer, or a drained block would have no room and
        // the loop would not advance.
        if (used_ == kStreamBuffer && !Drain(kTakeBackBytes)) return;
        const int chunk = std::min(n, kStreamBuffer - used_);
        std::memcpy(block_ + used_, bytes, static_cast<std::size_t>(chunk));
        used_ += chunk;
        bytes += chunk;
        n -= chunk;
    }
}

void ByteWriter::HoldOrPut(const unsigned char* bytes, int n) {
    // The earlier run goes out first, which keeps the bytes in order.
    PutHeld();
    if (source_ == nullptr || !source_->Holds(bytes, n)) return PutBytes(bytes, n);
    held_ = bytes;
    heldEnd_ = bytes + n;
    heldLimit_ = source_->BlockEnd();
}

void ByteWriter::PutString(const char* s) {
    for (; *s != 0; ++s) Put(static_cast<unsigned char>(*s));
}

// Empties the block but for its last `keep` bytes, which begin the new one; the
// history keeps the four bytes before those, written or not: they were put.
void ByteWriter::StartNewBlock(int keep) {
    int last[4];
    // Runs before the move, while the old bytes are in place: with used_ 10 and keep 2, last[0] is
    // block_[7], the byte just before the two kept.
    for (int n = 1; n <= 4; ++n) last[n - 1] = Last(n + keep);
    std::copy(last, last + 4, before_);
    std::memmove(block_, block_ + used_ - keep, static_cast<std::size_t>(keep));
    used_ = keep;
}

// Writes the block but for its last `keep` bytes (at most those it holds).
bool ByteWriter::Drain(int keep) {
    // The file's first bytes are saved at the first drain, before they leave the block; a shorter
    // file gives a smaller headSize_.
    if (!headTaken_) {
        headSize_ = std::min(used_, kHeadBytes);
        std::memcpy(head_, block_, static_cast<std::size_t>(headSize_));
        headTaken_ = true;
    }
    const int out = used_ - keep;
    const bool written = WriteAll(file_, block_, static_cast<DWORD>(out));
    drained_ += out;
    StartNewBlock(keep);
    if (!written) Fail();
    return written;
}

// A failed write is reported once; the file is closed and the rest of it dropped.
void ByteWriter::Fail() {
    ReportWriteError(failures_);
    Drop();
}

void ByteWriter::Drop() {
    failed_ = true;
    latched_ = true;
    Sys().close(file_);
    file_ = INVALID_HANDLE_VALUE;
}

int ByteWriter::Close() {
    // Held bytes are not in the block yet, so they must be put before the last drain.
    PutHeld();
    if (latched_) return failed_ ? -1 : 0;
    if (!Drain(0)) return -1;
    if (!Sys().flush(file_)) {
        Fail();
        return -1;
    }
    // Latched before the close, whose failure is reported here and not through Fail, which would
    // close the handle a second time.
    latched_ = true;
    if (!Sys().close(file_)) {
        ReportWriteError(failures_);
        failed_ = true;
    }
    file_ = INVALID_HANDLE_VALUE;
    return failed_ ? -1 : 0;
}

bool SyncFile(const char* path) {
    const HANDLE file = Sys().open(path, Access::Sync);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool flushed = Sys().flush(file);
    // The close stands first so that it runs even when the flush failed.
    return Sys().close(file) && flushed;
}

int RestoreFile(const char* from, const char* to) {
    // The source is opened first: when it cannot be read, the target is left untouched.
    const HANDLE in = Sys().open(from, Access::Read);
    if (in == INVALID_HANDLE_VALUE) return -1;
    const HANDLE out = Sys().open(to, Access::Write);
    if (out == INVALID_HANDLE_VALUE) {
        Sys().close(in);
        return -1;
    }
    bool ok = Sys().truncate(out);
    unsigned char block[kStreamBuffer];
    for (DWORD got = 0; ok; ) {
        ok = Sys().read(in, block, sizeof block, &got);
        if (!ok || got == 0) break;
        ok = WriteAll(out, block, got);
    }
    // A target not flushed counts as a failure, so PutBack keeps the copy.
    ok = ok && Sys().flush(out);
    Sys().close(in);
    return Sys().close(out) && ok ? 0 : -1;
}
