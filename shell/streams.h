// Character streams: two one-byte-lookahead readers and the writer, one of each per
// process, all in binary mode so every byte passes unchanged.
#pragma once

#include <cstdio>

constexpr int kStreamBuffer = 4096;

namespace SourceFile {
int Open(const char* path);
int Peek();
int Advance();
void Close();
}  // namespace SourceFile

namespace RdFile {
int Open(const char* path);
int Peek();
int Advance();
void Close();
// How many bytes Advance has returned since Open.
long Position();
// True when the last Open failed, or reading the file it opened has failed (the
// failure showed as the end of the file).
bool Failed();
}  // namespace RdFile

namespace WrFile {
int Open(const char* path);
int Put(int c);
void PutString(const char* s);
int Last(int n);
// Closes the page being written. Returns 0, or -1 when any write of this page
// failed, the final flush included (the message has been printed then).
int Close();
// True when the last Open emptied the file and then failed, or when a write to the
// file opened last has failed.
bool Failed();
}  // namespace WrFile

// Copies RdFile to WrFile up to `stop` outside a double-byte pair; stop stays unread.
int CopyUntil(int stop);
// Space, TAB, LF, CR and Ctrl-Z.
int IsBlank(int c);

// Copies the whole file `from` over `to` (written through, as WrFile writes pages).
// Used to put a page back from its temporary copy. Returns 0 or -1.
int RestoreFile(const char* from, const char* to);

// The C library calls under the streams. Tests replace them to make a chosen call fail.
struct StdioCalls {
    std::FILE* (*open)(const char* path, const char* mode);
    int (*setvbuf)(std::FILE* f, char* buffer, int mode, std::size_t size);
    int (*getc)(std::FILE* f);
    int (*putc)(int c, std::FILE* f);
    int (*close)(std::FILE* f);
    int (*error)(std::FILE* f);
};
extern const StdioCalls kRealStdio;
void UseStdioCalls(const StdioCalls* calls);

// Back to the state at program start (tests).
void StreamsReset();
