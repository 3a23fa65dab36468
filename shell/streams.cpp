/*
 * Reads and writes files byte by byte through static state and a swappable table of stdio calls.
 * Each reader holds one byte ahead, so peeking reads nothing, and shows the end as -1. After a
 * failed write the writer refuses further bytes, so a caller may check once, at Close. CopyUntil
 * joins reader to writer; RestoreFile uses handles of its own.
 */
#include "streams.h"

#include <cstdlib>
#include <cstring>

#include "win32.h"

namespace {

std::FILE* StdOpen(const char* path, const char* mode) { return std::fopen(path, mode); }
int StdSetvbuf(std::FILE* f, char* b, int mode, std::size_t n) { return std::setvbuf(f, b, mode, n); }
int StdGetc(std::FILE* f) { return std::getc(f); }
int StdPutc(int c, std::FILE* f) { return std::putc(c, f); }
int StdClose(std::FILE* f) { return std::fclose(f); }
int StdError(std::FILE* f) { return std::ferror(f); }

const StdioCalls* io = &kRealStdio;

struct Reader {
    std::FILE* file;
    bool open;
    int next;
    long taken;  // bytes returned by Advance since Open
    bool failed;  // a read failed; it showed as the end of the file
};

void ReaderClose(Reader& r) {
    // The flag makes a second close harmless, as when the exit handler follows an ordinary Close.
    if (r.open) io->close(r.file);
    r.open = false;
}

int ReaderAdvance(Reader& r) {
    // Once at the end, further calls neither read nor count.
    if (r.next == -1) return -1;
    int c = r.next;
    ++r.taken;
    r.next = io->getc(r.file);
    // getc gives EOF for a read error too; only the stream's error flag tells a cut-short file
    // from a whole one.
    if (r.next == EOF) {
        r.next = -1;
        r.failed = io->error(r.file) != 0;
    }
    return c;
}

Reader source;
Reader rd;
char rdBuffer[kStreamBuffer];

struct Writer {
    std::FILE* file;
    // True while no output is open: Put then refuses bytes and Close has nothing to close.
    bool latched = true;
    bool failed;
    int history[4] = {-1, -1, -1, -1};
};
Writer wr;
char wrBuffer[kStreamBuffer];

void CloseSource() { ReaderClose(source); }
void CloseRd() { ReaderClose(rd); }

// Registration may be refused once the runtime's table is full; that is harmless.
void RegisterExitClose(void (*close)()) { (void)std::atexit(close); }

void ReportWriteError() { std::printf("File writing error.(or Disk full)\n"); }

}  // namespace

const StdioCalls kRealStdio = {StdOpen, StdSetvbuf, StdGetc, StdPutc, StdClose, StdError};

void UseStdioCalls(const StdioCalls* calls) { io = calls != nullptr ? calls : &kRealStdio; }

void StreamsReset() {
    ReaderClose(source);
    ReaderClose(rd);
    source = Reader{};
    rd = Reader{};
    if (!wr.latched) io->close(wr.file);
    wr = Writer{};
}

int SourceFile::Open(const char* path) {
    Close();
    source.file = io->open(path, "rb");
    if (source.file == nullptr) {
        std::printf("\nCannot open source file (RD) : %s\n", path);
        return -1;
    }
    source.open = true;
    RegisterExitClose(CloseSource);
    // Primes the look-ahead: Advance drops this dummy 0 and lifts taken from -1 to 0, leaving the
    // first byte in next.
    source.next = 0;
    source.taken = -1;
    ReaderAdvance(source);
    return 0;
}
int SourceFile::Peek() { return source.next; }
int SourceFile::Advance() { return ReaderAdvance(source); }
void SourceFile::Close() { ReaderClose(source); }

int RdFile::Open(const char* path) {
    Close();
    rd.file = io->open(path, "rb");
    if (rd.file == nullptr) {
        std::printf("\nCannot open RD file : %s\n", path);
        rd.failed = true;
        return -1;
    }
    if (io->setvbuf(rd.file, rdBuffer, _IOFBF, kStreamBuffer) != 0)
        std::printf("Buffering failed.(RD) \n");
    rd.open = true;
    RegisterExitClose(CloseRd);
    rd.next = 0;
    rd.taken = -1;
    rd.failed = false;
    ReaderAdvance(rd);
    return 0;
}
int RdFile::Peek() { return rd.next; }
int RdFile::Advance() { return ReaderAdvance(rd); }
void RdFile::Close() { ReaderClose(rd); }
long RdFile::Position() { return rd.taken; }
bool RdFile::Failed() { return rd.failed; }

int WrFile::Open(const char* path) {
    wr.failed = false;
    wr.file = io->open(path, "wb");
    if (wr.file == nullptr) {
        std::printf("Cannot open WR file : %s\n", path);
        return -1;
    }
    if (io->setvbuf(wr.file, wrBuffer, _IOFBF, kStreamBuffer) != 0) {
        std::printf("Buffering failed.(WR)\n");
        io->close(wr.file);
        wr.failed = true;  // the page has been emptied
        return -1;
    }
    wr.latched = false;
    return 0;
}

int WrFile::Put(int c) {
    if (wr.latched) return -1;
    if (io->putc(c & 0xFF, wr.file) == EOF) {
        ReportWriteError();
        // Set before Close, so that Close does not print the message a second time.
        wr.failed = true;
        Close();
        return -1;
    }
    // Newest byte first: after CR LF, Last(1) is LF and Last(2) is CR.
    std::memmove(wr.history + 1, wr.history, 3 * sizeof wr.history[0]);
    wr.history[0] = c;
    return 0;
}

void WrFile::PutString(const char* s) {
    for (; *s != 0; ++s) Put(static_cast<unsigned char>(*s));
}

int WrFile::Last(int n) { return wr.history[n - 1]; }

// May be called again: the file is closed once, and the answer stays -1 after a failure until the
// next Open.
int WrFile::Close() {
    if (!wr.latched) {
        wr.latched = true;
        if (io->close(wr.file) != 0 && !wr.failed) {
            ReportWriteError();  // the last block could not be written
            wr.failed = true;
        }
    }
    return wr.failed ? -1 : 0;
}

bool WrFile::Failed() { return wr.failed; }

// Leaves the stop byte unread. A stop value that is the second byte of a pair does not count: in
// code page 932, 0x83 0x5C is copied whole even when the stop is a backslash (0x5C).
int CopyUntil(int stop) {
    bool second = false;
    for (int c = RdFile::Peek(); c != -1; c = RdFile::Peek()) {
        if (second) {
            second = false;
        } else if (IsDBCSLeadByte(static_cast<BYTE>(c))) {
            second = true;
        } else if (c == stop) {
            break;
        }
        WrFile::Put(RdFile::Advance());
    }
    return 0;
}

int IsBlank(int c) {
    return (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x1A) ? -1 : 0;
}

// Opens the source first, because opening the target empties it: when the source cannot be opened,
// the target keeps its bytes.
int RestoreFile(const char* from, const char* to) {
    std::FILE* in = io->open(from, "rb");
    if (in == nullptr) return -1;
    std::FILE* out = io->open(to, "wb");
    if (out == nullptr) {
        io->close(in);
        return -1;
    }
    int result = 0;
    for (int c = io->getc(in); c != EOF; c = io->getc(in)) {
        if (io->putc(c, out) == EOF) {
            result = -1;
            break;
        }
    }
    if (io->error(in) != 0) result = -1;
    io->close(in);
    // fclose writes out what is still buffered, so its failure also means an incomplete file.
    if (io->close(out) != 0) result = -1;
    return result;
}
