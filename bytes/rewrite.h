// Rewriting a page in place through a whole temporary copy in its own directory:
// the page is copied and the copy flushed to disk, the copy is read through RdFile,
// the page is written anew through WrFile and flushed to disk, and only then is the
// copy deleted. At every moment a whole page is on the disk.
#pragma once

enum class RewriteStart {
    Ready,           // both streams are open
    CannotCopy,      // no copy is left; the page is unchanged
    CannotReadCopy,  // the copy stays; the page is unchanged
    CannotWrite,     // the page cannot be opened for writing: it is unchanged, and
                     // the copy is deleted
};

// Makes the copy under the first name `pattern` (with one %d) numbered from *serial
// up that does not exist yet, and opens both streams. *serial ends one above the
// number used. outPath receives the page path that is written.
RewriteStart BeginRewrite(char* outPath, const char* page, const char* dir, const char* pattern,
                          int* serial, char* tempPath);

// Closes both streams. When the whole copy was read and every byte of the page
// reached the disk, the copy is deleted, *serial goes down by one, and the result is
// true. Otherwise the page is put back from the copy (the copy is then deleted), or,
// when even that fails, the copy stays and one line (ReportFailure: on standard
// output and in the log) says where the whole page is; the result is false.
bool FinishRewrite(const char* page, const char* tempPath, int* serial);
