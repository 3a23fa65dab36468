#include "stdio_faults.h"

#include <cerrno>

namespace {

long putsLeft = -1;   // -1: no write fails
int opensLeft = 0;    // 0: no open fails
bool failSetvbuf = false;
bool failClose = false;

std::FILE* Open(const char* path, const char* mode) {
    if (opensLeft > 0 && --opensLeft == 0) return nullptr;
    return kRealStdio.open(path, mode);
}
int Setvbuf(std::FILE* f, char* b, int mode, std::size_t n) {
    return failSetvbuf ? -1 : kRealStdio.setvbuf(f, b, mode, n);
}
int Putc(int c, std::FILE* f) {
    if (putsLeft == 0) {
        putsLeft = -1;
        errno = ENOSPC;
        return EOF;
    }
    if (putsLeft > 0) --putsLeft;
    return kRealStdio.putc(c, f);
}
int Close(std::FILE* f) {
    const int r = kRealStdio.close(f);
    return failClose ? EOF : r;
}

const StdioCalls kFailing = {Open, Setvbuf, kRealStdio.getc, Putc, Close};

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
void FailingStdio::FailOpen(int nth) { opensLeft = nth; }
void FailingStdio::FailSetvbuf() { failSetvbuf = true; }
void FailingStdio::FailClose() { failClose = true; }
void FailingStdio::Clear() {
    putsLeft = -1;
    opensLeft = 0;
    failSetvbuf = false;
    failClose = false;
}
