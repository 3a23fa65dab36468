// Rewriting a page in place through a whole temporary copy in its own directory:
// the page is copied and the copy flushed to disk, the copy is read through the
// run's rdFile, the page is opened for writing through its wrFile (which never empties
// it), and only once that handle is open is the page emptied through it; it is written
// anew and flushed to disk, and only then is the copy deleted. At every moment a whole
// page is on the disk: the page, or its copy, which a line then names. Every copy that
// stays is named by a line that says whether it holds the whole page. Both tools
// rewrite their pages through RewriteThroughCopy, on both systems.
#pragma once

#include <string>

#include "encoding.h"
#include "paths.h"
#include "streams.h"

// The names of one tool's temporary copies ("addtov%d.tmp"): the first free number
// from a serial that lasts the run. A copy deleted, whatever became of its page (it
// was rewritten, put back, or never changed), gives its number back; a copy that
// stays keeps it, and the next page takes the number after it.
class TempNames {
public:
    explicit TempNames(const char* pattern) : pattern_(pattern) {}
    const char* Pattern() const { return pattern_; }
    int& Serial() { return serial_; }

private:
    const char* pattern_;  // with one %d
    int serial_ = 0;
};

enum class RewriteStart {
    Ready,           // both streams are open, the page empty
    CannotCopy,      // no copy is made; the page is unchanged
    CannotReadCopy,  // the copy cannot be read; the page is unchanged
    CannotWrite,     // the page cannot be opened for writing; it is unchanged
    CannotEmpty,     // the page, open for writing, cannot be emptied: it is put back
                     // from its copy, or the copy kept
};
// In each case but Ready a copy of no use is deleted, or named by a line.

// Makes the copy in dir under the first of `names` that does not exist yet, opens
// it in streams.rdFile and the page in streams.wrFile, and empties the page.
// tempPath receives the copy's path.
RewriteStart BeginRewrite(RunStreams& streams, TempNames& names, const char* page, const char* dir,
                          std::string* tempPath);

// Closes both streams. When the whole copy was read and every byte of the page
// reached the disk, the copy is deleted, its number given back, and the result is
// true. Otherwise the page is put back from the copy (the copy is then deleted, its
// number given back), or, when even that fails, the copy stays and one line (into
// streams.failures: on standard output and in the log) says where the whole page is;
// the result is false. A copy that cannot be deleted is named as well.
bool FinishRewrite(RunStreams& streams, TempNames& names, const char* page, const char* tempPath);

// What the copy of a page hands to a tool's rewrite.
struct CopyToRewrite {
    ByteReader& in;         // the copy, open from its first byte
    ByteWriter& out;        // the page, empty
    const char* path;       // the copy's path, for a scan that reads it again
    PageEncoding encoding;  // the copy's, from its first block
};

// Rewrites the page in dir through its copy: rewrite(const CopyToRewrite&) copies it
// with the tool's changes and answers whether it changed anything. The result is one
// of the tool's Result enumerators Rewritten, Unchanged (written byte for byte as it
// was), CannotCopy, CannotReadCopy, CannotWrite or WriteFailed (the page was emptied
// or written and something failed: put back from the copy, or the copy kept).
template <class Result, class Rewrite>
Result RewriteThroughCopy(RunStreams& streams, TempNames& names, const char* page, const char* dir,
                          Rewrite&& rewrite) {
    std::string tempPath;
    switch (BeginRewrite(streams, names, page, dir, &tempPath)) {
        case RewriteStart::Ready: break;
        case RewriteStart::CannotCopy: return Result::CannotCopy;
        case RewriteStart::CannotReadCopy: return Result::CannotReadCopy;
        case RewriteStart::CannotWrite: return Result::CannotWrite;
        case RewriteStart::CannotEmpty: return Result::WriteFailed;
    }
    const bool changed =
        rewrite(CopyToRewrite{streams.rdFile, streams.wrFile, tempPath.c_str(), EncodingOfOpenPage(streams.rdFile)});
    if (!FinishRewrite(streams, names, page, tempPath.c_str())) return Result::WriteFailed;
    return changed ? Result::Rewritten : Result::Unchanged;
}
