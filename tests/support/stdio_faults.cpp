/*
 * Puts a table of replacement calls under the streams, each passing through to the real C library
 * unless a planned fault is due. The plan is kept in globals shared by all FailingStdio objects:
 * the Fail methods set countdowns and flags, and opens mark the files whose reads or close will
 * fail later. Both constructor and destructor clear the plan.
 */
#include "stdio_faults.h"

#include <cerrno>

namespace {

long putsLeft = -1;   // -1: no write fails
int opensLeft = 0;    // 0: no open fails
bool failSetvbuf = false;
int setvbufsLeft = 0;    // 0: only failSetvbuf decides
bool failClose = false;
int writeOpensLeft = 0;  // 0: no write close fails
std::FILE* doomedWrite = nullptr;
int readOpensLeft = 0;   // 0: no read fails
long getsLeft = 0;
std::FILE* doomedRead = nullptr;
std::FILE* brokenRead = nullptr;  // the file whose read has failed

// True when the countdown, if running, reaches zero with this call.
bool CountsDown(int& left) { return left > 0 && --left == 0; }

std::FILE* Open(const char* path, const char* mode) {
    // An open failed here never reaches the library and does not advance the two countdowns below.
    if (CountsDown(opensLeft)) return nullptr;
    std::FILE* f = kRealStdio.open(path, mode);
    if (f != nullptr && mode[0] == 'w' && CountsDown(writeOpensLeft)) doomedWrite = f;
    // Successful opens in any mode count here, not just those for reading.
    if (f != nullptr && CountsDown(readOpensLeft)) doomedRead = f;
    return f;
}
int Setvbuf(std::FILE* f, char* b, int mode, std::size_t n) {
    return failSetvbuf || CountsDown(setvbufsLeft) ? -1 : kRealStdio.setvbuf(f, b, mode, n);
}
int Putc(int c, std::FILE* f) {
    // After FailPutAfter(2) two bytes pass and the third fails; going back to -1 lets later writes
    // through.
    if (putsLeft == 0) {
        putsLeft = -1;
        errno = ENOSPC;
        return EOF;
    }
    if (putsLeft > 0) --putsLeft;
    return kRealStdio.putc(c, f);
}
int Getc(std::FILE* f) {
    // The count falls only on reads of the marked file: from 2, two reads pass and the third gives
    // EOF.
    if (f == doomedRead && getsLeft-- == 0) {
        doomedRead = nullptr;
        brokenRead = f;
        return EOF;
    }
    return kRealStdio.getc(f);
}
int Error(std::FILE* f) { return f == brokenRead ? 1 : kRealStdio.error(f); }
int Close(std::FILE* f) {
    // The marks go before the close, since the library may reuse the same FILE address for a later
    // open.
    if (f == doomedRead) doomedRead = nullptr;
    if (f == brokenRead) brokenRead = nullptr;
    const bool doomed = f == doomedWrite;
    if (doomed) doomedWrite = nullptr;
    // The file is really closed even when a failure is reported, so no handle stays open.
    const int r = kRealStdio.close(f);
    return failClose || doomed ? EOF : r;
}

const StdioCalls kFailing = {Open, Setvbuf, Getc, Putc, Close, Error};

}  // namespace

FailingStdio::FailingStdio() {
    Clear();
    UseStdioCalls(&kFailing);
}
FailingStdio::~FailingStdio() {
    Clear();
    UseStdioCalls(nullptr);
}
void FailingStdio::FailPutAfter(long n) { putsLeft = n; }
void FailingStdio::FailGetAfter(int nthOpen, long n) {
    readOpensLeft = nthOpen;
    getsLeft = n;
}
void FailingStdio::FailOpen(int nth) { opensLeft = nth; }
void FailingStdio::FailSetvbuf() { failSetvbuf = true; }
void FailingStdio::FailSetvbufAt(int nth) { setvbufsLeft = nth; }
void FailingStdio::FailClose() { failClose = true; }
void FailingStdio::FailCloseOfWriteAt(int nth) { writeOpensLeft = nth; }
void FailingStdio::Clear() {
    putsLeft = -1;
    opensLeft = 0;
    failSetvbuf = false;
    setvbufsLeft = 0;
    failClose = false;
    writeOpensLeft = 0;
    doomedWrite = nullptr;
    readOpensLeft = 0;
    getsLeft = 0;
    doomedRead = nullptr;
    brokenRead = nullptr;
}
