#include "rewrite.h"

#include <cstdio>
#include <cstring>

#include "names.h"
#include "paths.h"
#include "streams.h"
#include "syscalls.h"
#include "win32.h"

namespace {

bool Exists(const char* path) { return Sys().attributes(path) != INVALID_FILE_ATTRIBUTES; }

// Deletes the copy; a copy deleted gives its number back to the serial, which went
// past it when the copy was made. A copy that stays keeps its number.
void DeleteCopy(TempNames& names, const char* tempPath) {
    if (Sys().remove(tempPath)) --names.Serial();
}

// Puts the page back from its copy; true when the page is whole again.
bool PutBack(FailureLines& failures, TempNames& names, const char* page, const char* tempPath) {
    if (RestoreFile(tempPath, page) == 0) {
        DeleteCopy(names, tempPath);
        return true;
    }
    failures.Report("The whole page %s is kept in : %s\n", Shown(page).text, Shown(tempPath).text);
    return false;
}

}  // namespace

RewriteStart BeginRewrite(RunStreams& streams, TempNames& names, const char* page, const char* dir,
                          std::string* tempPath) {
    int* serial = &names.Serial();
    // A leftover copy may be the only whole copy of a page: never replace one.
    for (;; ++*serial) {
        char name[32];
        std::snprintf(name, sizeof name, names.Pattern(), *serial);
        *tempPath = std::string(dir) + name;
        if (!SystemNamesPath(tempPath->c_str())) {
            streams.failures.Report("Path too long for the system : %s\n", Shown(tempPath->c_str()).text);
            return RewriteStart::CannotCopy;
        }
        if (!Exists(tempPath->c_str())) break;
    }
    ++*serial;
    const char* copy = tempPath->c_str();
    if (!Sys().copy(page, copy, true)) {
        --*serial;  // no copy was made: its number is free
        streams.failures.Report("Cannot copy the page to : %s\n", Shown(copy).text);
        return RewriteStart::CannotCopy;
    }
    // The page is emptied next: its copy must be on the disk first.
    if (!SyncFile(copy)) {
        streams.failures.Report("Cannot flush to disk : %s\n", Shown(copy).text);
        DeleteCopy(names, copy);
        return RewriteStart::CannotCopy;
    }
    if (streams.rdFile.Open(copy) != 0) return RewriteStart::CannotReadCopy;
    if (streams.wrFile.Open(page) != 0) {
        // The page was not opened, so not emptied: its copy is of no use.
        streams.rdFile.Close();
        DeleteCopy(names, copy);
        return RewriteStart::CannotWrite;
    }
    return RewriteStart::Ready;
}

bool FinishRewrite(RunStreams& streams, TempNames& names, const char* page, const char* tempPath) {
    const bool written = streams.wrFile.Close() == 0;
    // A failed read of the copy looked like its end: the page is written short.
    const bool readWhole = !streams.rdFile.Failed();
    streams.rdFile.Close();
    if (!written || !readWhole) {
        PutBack(streams.failures, names, page, tempPath);
        return false;
    }
    DeleteCopy(names, tempPath);
    return true;
}
